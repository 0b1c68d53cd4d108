/*
 * States of a resource loader; FileLoader returns to READY before each attempt.
 */
#pragma once

namespace resources {

enum class EResLoaderState { READY = 0, Loading = 1, Complete = 2, Error = 3 };

}  // namespace resources
