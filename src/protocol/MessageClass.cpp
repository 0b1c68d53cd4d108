/*
 * Keeps one descriptor per C++ class for the life of the process, so comparing two MessageType
 * pointers tells whether the classes are the same. Intern is the one place that adds entries, both
 * to the map used for lookup by type and to the list that keeps the order of creation. The table's
 * mutex is not recursive, so Find and All register the classes before they lock it.
 */
#include "protocol/MessageClass.h"

#include <map>
#include <mutex>

#include "protocol/IMessage.h"
#include "protocol/MessageBase.h"

namespace protocol {
namespace {

struct ClassTable {
    std::mutex mutex;
    std::map<std::type_index, std::unique_ptr<MessageClass>> byType;
    std::vector<MessageType> order;
};

ClassTable& Table() {
    static ClassTable t;
    return t;
}

}  // namespace

MessageClass::MessageClass(std::type_index type, Factory f, bool isBase)
    : _type(type), _factory(std::move(f)), _isMessageBase(isBase) {}

MessageType MessageClass::Intern(const std::type_info& type, Factory f, bool isBase) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.byType.find(std::type_index(type));
    if (it != t.byType.end()) {
        // Of<T>() after OfObject(): give the existing entry its factory.
        if (f && !it->second->_factory) it->second->_factory = std::move(f);
        return it->second.get();
    }
    // The constructor is private, so std::make_unique could not call it.
    auto c = std::unique_ptr<MessageClass>(new MessageClass(std::type_index(type), std::move(f), isBase));
    c->_fullName = engine::DemangledName(type);
    c->_name = engine::ShortClassName(type);
    // Taken before the move; the descriptor stays at this address when the map grows.
    MessageType raw = c.get();
    t.byType.emplace(std::type_index(type), std::move(c));
    t.order.push_back(raw);
    return raw;
}

MessageType MessageClass::OfObject(const IMessage& m) {
    const std::type_info& type = typeid(m);
    {
        auto& t = Table();
        std::lock_guard lock(t.mutex);
        auto it = t.byType.find(std::type_index(type));
        if (it != t.byType.end()) return it->second.get();
    }
    // The lock is released by now because Intern takes it again. Intern also repeats the search,
    // so a class added in between does not get a second descriptor.
    return Intern(type, {}, dynamic_cast<const MessageBase*>(&m) != nullptr);
}

MessageType MessageClass::Find(std::string_view name) {
    RegisterMessageClasses();
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    // If two classes share a short name, the one interned first wins.
    for (MessageType c : t.order)
        if (c->_name == name) return c;
    return nullptr;
}

std::vector<MessageType> MessageClass::All() {
    RegisterMessageClasses();
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    return t.order;
}

}  // namespace protocol
