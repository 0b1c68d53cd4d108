/*
 * Names the library's message classes one by one, so that each gets a descriptor in MessageClass's
 * table. C++ keeps no run-time list of classes, and Of<T>() makes a descriptor only when a call
 * names T; a class that is absent here can be found by name only after other code has passed it to
 * Of or OfObject. MessageClass::Find and MessageClass::All call RegisterMessageClasses before they
 * take the table's lock, so their callers need no setup step.
 */
#include "protocol/MessageClass.h"

#include "protocol/Messages.h"

namespace protocol {

// Every message class of the library, so that MessageClass::Find knows them by name.
void RegisterMessageClasses() {
    // The initialiser of a function-local static runs once, and other threads wait until it has
    // finished, so later calls cost only a check and Find and All work on the complete list.
    // Nothing called from the lambda may use Find or All: they would enter this initialiser again
    // while it runs, which C++ leaves undefined.
    static const bool done = [] {
        // The first Of<T>() for a class takes the table's lock, so the caller must not hold it.
        // The order here becomes the order of All and of the search in Find, except that classes
        // interned by earlier calls keep their place.
        MessageClass::Of<HotspotRequest>();
        MessageClass::Of<WIFIRequest>();
        MessageClass::Of<ConnectRequest>();
        MessageClass::Of<HeartbeatRequest>();
        MessageClass::Of<CeridaWIFIRequest>();
        MessageClass::Of<CeridaHeartbeatRequest>();
        MessageClass::Of<SetFSVersion>();
        MessageClass::Of<QueryFilesExistRequest>();
        MessageClass::Of<GetSTM32VersionRequest>();
        MessageClass::Of<FormatFlashRequest>();
        MessageClass::Of<QueryFlashSizeRequest>();
        MessageClass::Of<HotspotResponse>();
        MessageClass::Of<HeartbeatResponse>();
        MessageClass::Of<CeridaWIFIResponse>();
        MessageClass::Of<CeridaHeartbeatResponse>();
        MessageClass::Of<QueryFilesExistResponse>();
        MessageClass::Of<WIFIResponse>();
        MessageClass::Of<GetSTM32VersionResponse>();
        MessageClass::Of<FormatFlashResponse>();
        MessageClass::Of<QueryFlashSizeResponse>();
        MessageClass::Of<StopExecution>();
        MessageClass::Of<ScratchReceive>();
        MessageClass::Of<NoneRequest>();
        MessageClass::Of<NoneResponse>();
        // The lookup key comes from the type itself: Find("Q0EyeLedRequest") matches the short
        // name of this class, so renaming a class also changes the name that configuration files
        // and scripts must use.
        MessageClass::Of<Q0EyeLedRequest>();
        MessageClass::Of<Q0FeelTouchRequest>();
        MessageClass::Of<Q0MicrophoneRequest>();
        MessageClass::Of<Q0MoveRequest>();
        MessageClass::Of<Q0NeckHorizontalMoveRequest>();
        MessageClass::Of<Q0ObstaclesDistanceRequest>();
        MessageClass::Of<Q0ObstaclesRequest>();
        MessageClass::Of<Q0RotateAndDelayRequest>();
        MessageClass::Of<Q0RotateRequest>();
        MessageClass::Of<Q0SpeakerRequest>();
        MessageClass::Of<Q0StopMovementRequest>();
        MessageClass::Of<Q12BottomLedRequest>();
        MessageClass::Of<Q12DanglingRequest>();
        MessageClass::Of<Q12EyeLedRequest>();
        MessageClass::Of<Q12MicrophoneRequest>();
        MessageClass::Of<Q12MoveRequest>();
        MessageClass::Of<Q12NeckHorizontalMoveRequest>();
        MessageClass::Of<Q12NeckLedRequest>();
        MessageClass::Of<Q12NeckVerticalMoveRequest>();
        MessageClass::Of<Q12ObstaclesDistanceRequest>();
        MessageClass::Of<Q12ObstaclesRequest>();
        MessageClass::Of<Q12RotateAndDelayRequest>();
        MessageClass::Of<Q12RotateRequest>();
        MessageClass::Of<Q12SpeakerRequest>();
        MessageClass::Of<Q12StopMovementRequest>();
        MessageClass::Of<Q3456BottomLedRequest>();
        MessageClass::Of<Q3456CheckCompassRequest>();
        MessageClass::Of<Q3456ClockResetRequest>();
        MessageClass::Of<Q3456CollisionRequest>();
        MessageClass::Of<Q3456CompassAngleRequest>();
        MessageClass::Of<Q3456DanglingRequest>();
        MessageClass::Of<Q3456EyeLedRequest>();
        MessageClass::Of<Q3456FeelTouchRequest>();
        MessageClass::Of<Q3456GreyRequest>();
        MessageClass::Of<Q3456GyroRequest>();
        MessageClass::Of<Q3456MicrophoneRequest>();
        MessageClass::Of<Q3456MoveRequest>();
        MessageClass::Of<Q3456NeckHorizontalMoveRequest>();
        MessageClass::Of<Q3456NeckLedRequest>();
        MessageClass::Of<Q3456NeckVerticalMoveRequest>();
        MessageClass::Of<Q3456ObstaclesDistanceRequest>();
        MessageClass::Of<Q3456ObstaclesRequest>();
        MessageClass::Of<Q3456RotateAndDelayRequest>();
        MessageClass::Of<Q3456RotateRequest>();
        MessageClass::Of<Q3456ShowRequest>();
        MessageClass::Of<Q3456SpeakerAnimalRequest>();
        MessageClass::Of<Q3456SpeakerInstrumentsRequest>();
        MessageClass::Of<Q3456SpeakerIntroductionRequest>();
        MessageClass::Of<Q3456StopMovementRequest>();
        MessageClass::Of<Q3456StopPlayRequest>();
        MessageClass::Of<Q3456SystemTimeRequest>();
        MessageClass::Of<Q3456TakePhotoRequest>();
        MessageClass::Of<Q3456WheelLedRequest>();
        MessageClass::Of<Q3456WheelMoveRequest>();
        MessageClass::Of<Q56AspirationStartRequest>();
        MessageClass::Of<Q56AspirationStopRequest>();
        return true;
    }();
    (void)done;
}

}  // namespace protocol
