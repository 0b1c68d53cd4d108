#pragma once
// A host activity double: records every call (method and boxed arguments) and answers from a
// table of canned results; registered under the host class name for the length of a test.
#include <map>
#include <string>
#include <vector>

#include "host/AndroidCall.h"
#include "platform/host/HostActivity.h"

namespace bbtest {

class RecordingHost : public hostactivity::HostActivity, public std::enable_shared_from_this<RecordingHost> {
public:
    struct CallRecord {
        std::string method;
        hostactivity::HostArgs args;
    };
    std::vector<CallRecord> calls;
    std::map<std::string, hostactivity::HostValue> results;
    std::string throwFor;  // this method raises a host error

    hostactivity::HostValue Call(const std::string& method, const hostactivity::HostArgs& args) override {
        calls.push_back({method, args});
        if (method == throwFor) throw hostactivity::HostCallError("host failed in " + method);
        auto it = results.find(method);
        return it == results.end() ? hostactivity::HostValue{} : it->second;
    }
    std::shared_ptr<hostactivity::HostObject> GetStaticField(const std::string& name) override {
        return name == host::AndroidCall::HANDLER_FIELD ? shared_from_this() : nullptr;
    }
    int Count(const std::string& method) const {
        int n = 0;
        for (auto& c : calls) n += c.method == method;
        return n;
    }
    const CallRecord* Last(const std::string& method) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == method) return &*it;
        return nullptr;
    }

    static std::shared_ptr<RecordingHost> Install() {
        auto h = std::make_shared<RecordingHost>();
        hostactivity::HostActivity::Register(host::AndroidCall::HOST_CLASS, h);
        return h;
    }
    static void Uninstall() { hostactivity::HostActivity::Unregister(host::AndroidCall::HOST_CLASS, nullptr); }
};

}  // namespace bbtest
