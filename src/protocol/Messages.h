#pragma once
// Every message class of the robot protocol.
#include "protocol/CommandRequest.h"
#include "protocol/ConnectionRequests.h"
#include "protocol/ConnectionResponses.h"
#include "protocol/FlashMessages.h"
#include "protocol/Q0Requests.h"
#include "protocol/Q12Requests.h"
#include "protocol/Q3456Requests.h"
#include "protocol/Q56Requests.h"
#include "protocol/RunControlMessages.h"
