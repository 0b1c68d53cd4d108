/*
 * Builds a one-line text of an entry, leaving out MD5 and packed paths.
 */
#include "resources/AssetInfo.h"

namespace resources {

std::string AssetInfo::ToString() const {
    return "[AssetInfo:_subPath:" + _subPath + ",_suffix:" + _suffix + ",_length:" + std::to_string(_length) +
           ",_createDate:" + std::to_string(_createDate) + "]";
}

}  // namespace resources
