/*
 * Numbers nine robot types from 0 to 8, stored as int.
 */
#pragma once

namespace shell {

enum class RobotType : int {
    Vesper0 = 0,
    Vesper1 = 1,
    Vesper2 = 2,
    Vesper3 = 3,
    Vesper4 = 4,
    Vesper5 = 5,
    Vesper6 = 6,
    Vesper7 = 7,
    Vesper8 = 8,
};

}  // namespace shell
