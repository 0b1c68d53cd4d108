#pragma once
// ValidData: the administration server's reply to the update permission request.
//   {"code": 100, "msg": "...", "data": {"code": 1}}  — the update is allowed.
#include <optional>
#include <string>

namespace resources {

class ValidData {
public:
    struct Data {
        int code = 0;
    };
    int code = 0;
    std::string msg;
    std::optional<Data> data;

    bool IsAllowed() const { return code == 100 && data && data->code == 1; }

    // None with the error text when the reply is not such a JSON object.
    static std::optional<ValidData> Parse(const std::string& json, std::string& error);
};

}  // namespace resources
