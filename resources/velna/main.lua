-- main: the first script the app runs (LuaMgr does require "main" once, before the first frame).
--
-- It sets up the functions the app calls (CSharpManager), asks the message controller for
-- the robot hooks, and opens the first screen. A lesson starts from a copy of this file.

require "CSharpManager"            -- velna/CSharpManager.lua
local RobotMessages = require "RobotMessages"   -- velna/message/RobotMessages.lua
local ScreenFlow = require "ScreenFlow"         -- velna/ui/ScreenFlow.lua

-- The message controller looks up CSharpManager.recevieMessage and
-- CSharpManager.recevieSpecialMessage now, so CSharpManager must exist before this call.
if MessageController then
    MessageController.InitLuaMessageController()
    RobotMessages.Register()
end

ScreenFlow.Start()

-- Called by the app every frame: dt and the unscaled dt in seconds.
function Update(dt, unscaledDt)
    ScreenFlow.Update(dt)
end
