/*
 * Builds the notification record and its text form for display.
 */
#include "shell/Notification.h"

#include <typeinfo>

#include "platform/engine/core/TypeName.h"

namespace shell {

Notification::Notification(std::string name, engine::ObjectPtr body, std::string type)
    : m_name(std::move(name)), m_type(std::move(type)), m_body(std::move(body)) {}

std::string Notification::ToString() const {
    // typeid is applied to the object, not the pointer, so null must be handled first.
    std::string body = m_body ? engine::ShortClassName(typeid(*m_body)) : "null";
    return "Notification Name: " + m_name + "\nBody:" + body + "\nType:" + m_type;
}

}  // namespace shell
