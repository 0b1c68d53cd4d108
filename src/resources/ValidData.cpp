#include "resources/ValidData.h"

#include <nlohmann/json.hpp>

namespace resources {

std::optional<ValidData> ValidData::Parse(const std::string& json, std::string& error) {
    try {
        auto j = nlohmann::json::parse(json);
        if (!j.is_object()) {
            error = "reply is not an object";
            return std::nullopt;
        }
        ValidData v;
        if (j.contains("code") && !j["code"].is_null()) v.code = j["code"].get<int>();
        if (j.contains("msg") && j["msg"].is_string()) v.msg = j["msg"].get<std::string>();
        if (j.contains("data") && j["data"].is_object()) {
            Data d;
            if (j["data"].contains("code") && !j["data"]["code"].is_null()) d.code = j["data"]["code"].get<int>();
            v.data = d;
        }
        return v;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace resources
