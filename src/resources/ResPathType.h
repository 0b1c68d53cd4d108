#pragma once

namespace resources {

// Where the entries of a manifest are fetched from.
enum class ResPathType { None = 0, Remote = 1, PackagedData = 2 };

}  // namespace resources
