-- Popup: the popup and the toast the app asks for through CSharpManager.
-- The popup keeps its two callbacks until the user answers (Ok / Cancel) or the app closes it.

local Popup = {
    NoneType = 0, OkCancelType = 1, SureType = 2,
    VIEW = "ui/component/popup_view",
    TOAST_VIEW = "ui/component/toast_view",
    current = nil,    -- { title, message, popupType, onOk, onCancel } while a popup is open
    lastToast = nil,
}

local function openView(path)
    if UIManager and UIManager.OpenView then
        local ok, view = pcall(UIManager.OpenView, path)
        if ok then return view end
        DebugUtil.MyLogWarning("popup view {0} not opened: {1}", path, tostring(view))
    end
    return nil
end

function Popup.Open(title, message, popupType, onOk, onCancel)
    Popup.current = { title = title, message = message, popupType = popupType or Popup.SureType,
                      onOk = onOk, onCancel = onCancel }
    DebugUtil.MyLog("popup: {0} {1}", title or "", message or "")
    Popup.current.view = openView(Popup.VIEW)
end

-- The user's answer; the callback runs after the popup is gone.
function Popup.Answer(ok)
    local p = Popup.current
    if not p then return end
    Popup.Close()
    local callback = ok and p.onOk or p.onCancel
    if callback then callback() end
end

function Popup.Close()
    if Popup.current and Popup.current.view and UIManager then
        UIManager.CloseView(Popup.VIEW)
    end
    Popup.current = nil
end

function Popup.Toast(message)
    Popup.lastToast = message
    DebugUtil.MyLog("toast: {0}", message or "")
    openView(Popup.TOAST_VIEW)
end

return Popup
