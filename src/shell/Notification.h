#pragma once
// Notification: the record sent on the bus. Text form:
//   "Notification Name: <name>\nBody:<body>\nType:<type>"
// where an empty body reads "null" and any other body its class name; an empty type reads "".
#include <memory>
#include <string>

#include "shell/INotification.h"

namespace shell {

class Notification : public INotification {
public:
    explicit Notification(std::string name, engine::ObjectPtr body = nullptr, std::string type = {});

    static std::shared_ptr<Notification> Create(std::string name, engine::ObjectPtr body = nullptr,
                                                std::string type = {}) {
        return std::make_shared<Notification>(std::move(name), std::move(body), std::move(type));
    }

    const std::string& Name() const override { return m_name; }
    engine::ObjectPtr Body() const override { return m_body; }
    void SetBody(engine::ObjectPtr body) override { m_body = std::move(body); }
    const std::string& Type() const override { return m_type; }
    void SetType(std::string type) override { m_type = std::move(type); }
    std::string ToString() const override;

private:
    std::string m_name;
    std::string m_type;
    engine::ObjectPtr m_body;
};

}  // namespace shell
