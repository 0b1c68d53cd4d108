#pragma once
// MessageClass: the "message class" the registry maps code pairs to. One descriptor per C++
// class, made on first use and kept for the process. MessageClass::Find looks a class up by its
// short name ("HeartbeatRequest"), which is how configuration files and scripts name classes.
//
//   MessageType t = MessageClass::Of<HeartbeatRequest>();
//   auto reply = t->Create();          // a new HeartbeatRequest, or null without a factory
//   MessageClass::OfObject(*reply);    // the same descriptor
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/core/TypeName.h"

namespace protocol {

class IMessage;
class MessageBase;
class MessageClass;
using MessageType = const MessageClass*;

class MessageClass {
public:
    using Factory = std::function<std::shared_ptr<IMessage>()>;

    const std::string& Name() const { return _name; }          // "HeartbeatRequest"
    const std::string& FullName() const { return _fullName; }  // "protocol::HeartbeatRequest"
    std::type_index Type() const { return _type; }
    // Whether the class derives from MessageBase.
    bool IsMessageBase() const { return _isMessageBase; }
    // A new instance (default constructor), or null for a class without a factory.
    std::shared_ptr<IMessage> Create() const { return _factory ? _factory() : nullptr; }

    template <typename T>
    static MessageType Of() {
        static MessageType t = Intern(typeid(T), MakeFactory<T>(), std::is_base_of_v<MessageBase, T>);
        return t;
    }
    // The descriptor of a message object's dynamic class (made without a factory when the class
    // was never named through Of<T>()).
    static MessageType OfObject(const IMessage& m);
    // A class made known through Of<T>() (every class of this library is), by short name.
    static MessageType Find(std::string_view name);
    static std::vector<MessageType> All();

private:
    MessageClass(std::type_index type, Factory f, bool isBase);
    static MessageType Intern(const std::type_info& type, Factory f, bool isBase);

    template <typename T>
    static Factory MakeFactory() {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            return [] { return std::static_pointer_cast<IMessage>(std::make_shared<T>()); };
        } else {
            return {};
        }
    }

    std::type_index _type;
    std::string _name;
    std::string _fullName;
    Factory _factory;
    bool _isMessageBase = false;
};

// Makes every message class of this library known to MessageClass::Find (idempotent).
void RegisterMessageClasses();

}  // namespace protocol
