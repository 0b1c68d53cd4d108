/*
 * Applies one live request to the simulated robot and returns the number to answer with.
 * ApplyLiveCommand finds the request's concrete type by dynamic_cast: eight commands that Q0, Q12
 * and Q3456 each have go through the Family template, the rest through single casts. Action
 * requests change c.robot, while sensor requests read the world, the heading or the time into the
 * result. A request that no cast matches changes nothing and answers 0.
 */
#include "sim/LiveCommands.h"

#include <algorithm>
#include <cmath>

#include "protocol/Q0Requests.h"
#include "sim/Numbers.h"
#include "protocol/Q12Requests.h"
#include "protocol/Q3456Requests.h"
#include "protocol/Q56Requests.h"

namespace sim {

namespace {

using namespace protocol;

// Direction 1 measures behind the robot and any other value ahead: at heading 90, direction 1
// looks along 270. The sum is passed on without wrapping, so heading 270 gives 450.
int Distance(const LiveContext& c, int direction) {
    return RoundToInt(c.world.DistanceAlong(c.robot.x, c.robot.y, c.robot.heading + (direction == 1 ? 180.0 : 0.0)));
}

// One body serves three sets of request classes that share field names but not types. Template
// arguments are matched by position, so each call must list its classes in this order; two swapped
// classes could still compile and have the wrong effect. A false result means that no class
// matched and that the robot and value are untouched.
template <typename Move, typename Rotate, typename RotateDelay, typename Stop, typename NeckH, typename Eye,
          typename Distance_, typename Obstacle>
bool Family(IMessage& m, LiveContext& c, int& value) {
    if (auto* x = dynamic_cast<Move*>(&m)) {
        c.robot.Move(x->direction, x->speed);
    } else if (auto* x = dynamic_cast<Rotate*>(&m)) {
        c.robot.Rotate(x->direction, x->speed);
    } else if (auto* x = dynamic_cast<RotateDelay*>(&m)) {
        // Clockwise (0) turns right. The live robot turns at once by speed x time.
        c.robot.Rotate(x->direction == 0 ? 1 : 0, x->speed);
        // The time is held between 0 and 3600, so -5 becomes 0 and 5000 becomes 3600. Advance
        // comes before Stop because stopping first would leave no turn to carry out.
        c.robot.Advance(std::clamp(x->time, 0, 3600), c.world);
        c.robot.Stop();
    } else if (dynamic_cast<Stop*>(&m)) {
        c.robot.Stop();
    } else if (auto* x = dynamic_cast<NeckH*>(&m)) {
        c.robot.neckHorizontal = x->angle;
    } else if (auto* x = dynamic_cast<Eye*>(&m)) {
        c.robot.eyeLed.color = x->colorType;
    } else if (dynamic_cast<Distance_*>(&m)) {
        value = Distance(c, 0);
    } else if (dynamic_cast<Obstacle*>(&m)) {
        // The limit is strict: a distance of 19 answers 1 and 20 answers 0.
        value = Distance(c, 0) < 20 ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The class name plays no part in the choice, which rests on the type of m alone.
int ApplyLiveCommand(const std::string& className, CommandRequest& m, LiveContext c) {
    (void)className;
    int value = 0;
    if (Family<Q0MoveRequest, Q0RotateRequest, Q0RotateAndDelayRequest, Q0StopMovementRequest,
               Q0NeckHorizontalMoveRequest, Q0EyeLedRequest, Q0ObstaclesDistanceRequest, Q0ObstaclesRequest>(m, c, value))
        return value;
    if (Family<Q12MoveRequest, Q12RotateRequest, Q12RotateAndDelayRequest, Q12StopMovementRequest,
               Q12NeckHorizontalMoveRequest, Q12EyeLedRequest, Q12ObstaclesDistanceRequest, Q12ObstaclesRequest>(m, c,
                                                                                                              value))
        return value;
    // These two casts must stay ahead of the Q3456 Family call. Family measures straight ahead
    // whatever the request says, so a request with direction 1 would otherwise get the distance in
    // front instead of behind.
    if (auto* x = dynamic_cast<Q3456ObstaclesDistanceRequest*>(&m)) return Distance(c, x->direction);
    if (auto* x = dynamic_cast<Q3456ObstaclesRequest*>(&m)) return Distance(c, x->direction) < 20 ? 1 : 0;
    if (Family<Q3456MoveRequest, Q3456RotateRequest, Q3456RotateAndDelayRequest, Q3456StopMovementRequest,
               Q3456NeckHorizontalMoveRequest, Q3456EyeLedRequest, Q3456ObstaclesDistanceRequest,
               Q3456ObstaclesRequest>(m, c, value))
        return value;
    // These requests do not exist in all three sets, so each is matched separately. Sounds are
    // appended in order of arrival, while the display keeps only the latest content. Q3456 touch
    // requests pass no direction and Q0 ones pass their own. The compass check answers 1 without
    // consulting the robot.
    if (auto* x = dynamic_cast<Q12NeckVerticalMoveRequest*>(&m)) c.robot.neckVertical = x->angle;
    else if (auto* x = dynamic_cast<Q3456NeckVerticalMoveRequest*>(&m)) c.robot.neckVertical = x->angle;
    else if (auto* x = dynamic_cast<Q12NeckLedRequest*>(&m)) c.robot.neckLed = {x->colorType, x->waveType};
    else if (auto* x = dynamic_cast<Q3456NeckLedRequest*>(&m)) c.robot.neckLed = {x->colorType, x->waveType};
    else if (auto* x = dynamic_cast<Q12BottomLedRequest*>(&m)) c.robot.bottomLed = {x->colorType, x->waveType};
    else if (auto* x = dynamic_cast<Q3456BottomLedRequest*>(&m)) c.robot.bottomLed = {x->colorType, x->waveType};
    else if (auto* x = dynamic_cast<Q3456WheelLedRequest*>(&m)) c.robot.wheelLed = {x->colorType, x->waveType};
    else if (auto* x = dynamic_cast<Q56AspirationStartRequest*>(&m)) {
        c.robot.suction = true;
        c.robot.suctionPower = x->power;
    } else if (dynamic_cast<Q56AspirationStopRequest*>(&m)) {
        // The power is cleared along with the flag, so a stopped robot does not keep showing its
        // last power.
        c.robot.suction = false;
        c.robot.suctionPower = 0;
    } else if (auto* x = dynamic_cast<Q0SpeakerRequest*>(&m)) c.robot.sounds.push_back(x->fileName);
    else if (auto* x = dynamic_cast<Q12SpeakerRequest*>(&m)) c.robot.sounds.push_back(x->fileName);
    else if (auto* x = dynamic_cast<Q3456ShowRequest*>(&m)) c.robot.display = x->content;
    else if (dynamic_cast<Q3456GreyRequest*>(&m)) value = RoundToInt(c.world.GreyAt(c.robot.x, c.robot.y));
    else if (dynamic_cast<Q3456FeelTouchRequest*>(&m)) value = ClampToInt(c.world.TouchAt(c.time, std::nullopt));
    else if (auto* x = dynamic_cast<Q0FeelTouchRequest*>(&m)) value = ClampToInt(c.world.TouchAt(c.time, x->direction));
    else if (dynamic_cast<Q3456CompassAngleRequest*>(&m)) value = RoundToInt(c.robot.heading);
    else if (dynamic_cast<Q3456CheckCompassRequest*>(&m)) value = 1;
    else if (dynamic_cast<Q3456SystemTimeRequest*>(&m)) value = ClampToInt(c.time);
    // Still 0 here unless one of the sensor or check branches set it.
    return value;
}

}  // namespace sim
