#pragma once
// Class name of a type without its namespace ("ui::UIManager" -> "UIManager").
#include <string>
#include <typeinfo>

namespace engine {

std::string DemangledName(const std::type_info& info);
std::string ShortClassName(const std::type_info& info);

template <typename T>
std::string ClassNameOf() {
    return ShortClassName(typeid(T));
}

}  // namespace engine
