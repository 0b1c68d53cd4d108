-- CSharpManager: the script functions the app calls by name.
--   recevieMessage(first, second, length, bytes)  robot frames of pairs the scripts registered
--   recevieSpecialMessage(port, bytes)            raw robot data (9999) and the screen channel (8686)
--   OpenPopupView(title, message, popupType, onOk, onCancel), ClosePopupView()
--   LowBrainVersionTip(), ToastViewPlayEffB(message)
-- Byte tables are keyed 1..n. popupType: 0 none, 1 OK and Cancel, 2 OK only.

local RobotMessages = require "RobotMessages"
local Popup = require "Popup"

CSharpManager = {}

function CSharpManager.recevieMessage(first, second, length, bytes)
    RobotMessages.Dispatch(first, second, length, bytes)
end

function CSharpManager.recevieSpecialMessage(port, bytes)
    RobotMessages.DispatchSpecial(port, bytes)
end

function CSharpManager.OpenPopupView(title, message, popupType, onOk, onCancel)
    Popup.Open(title, message, popupType, onOk, onCancel)
end

function CSharpManager.ClosePopupView()
    Popup.Close()
end

function CSharpManager.LowBrainVersionTip()
    Popup.Open("", "The robot's controller is too old for this app: please update it.", Popup.SureType)
end

function CSharpManager.ToastViewPlayEffB(message)
    Popup.Toast(message)
end

return CSharpManager
