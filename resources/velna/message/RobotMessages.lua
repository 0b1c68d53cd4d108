-- RobotMessages: robot frames the scripts handle themselves.
-- A lesson registers a code pair with a handler; the message controller then hands every frame
-- of that pair to CSharpManager.recevieMessage instead of decoding it.
--
--   RobotMessages.On(0xA1, 0x05, function(length, bytes) ... end)

local RobotMessages = { handlers = {}, special = {} }

local function key(first, second) return first * 256 + second end

function RobotMessages.On(first, second, handler)
    RobotMessages.handlers[key(first, second)] = handler
    if MessageController and not MessageController.MessageTypeExistLua(first, second) then
        MessageController.AddMessageType(first, second)
    end
end

function RobotMessages.Off(first, second)
    RobotMessages.handlers[key(first, second)] = nil
    if MessageController then MessageController.RemoveMessageType(first, second) end
end

-- port: 9999 raw robot data, 8686 the screen channel.
function RobotMessages.OnSpecial(port, handler)
    RobotMessages.special[port] = handler
end

function RobotMessages.Dispatch(first, second, length, bytes)
    local handler = RobotMessages.handlers[key(first, second)]
    if handler then handler(length, bytes) end
end

function RobotMessages.DispatchSpecial(port, bytes)
    local handler = RobotMessages.special[port]
    if handler then handler(bytes) end
end

-- The pairs this app's own scripts handle (none yet; lessons add theirs with On).
function RobotMessages.Register()
end

return RobotMessages
