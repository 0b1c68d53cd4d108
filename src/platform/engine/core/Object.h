#pragma once
// Root of everything passed around as "object": notification bodies, reply messages, views,
// scene objects and components. Objects travel as std::shared_ptr<Object>.
#include <memory>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    template <typename T>
    std::shared_ptr<T> SharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace engine
