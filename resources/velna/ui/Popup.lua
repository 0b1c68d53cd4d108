-- Popup: the popup and the toast the app asks for through CSharpManager.
-- The popup keeps its two callbacks until the user answers (its "ok" or "cancel" button, or
-- Popup.Answer) or the app closes it. Both are views of the view manager: the popup's texts are
-- Popup.TITLE and Popup.MESSAGE, its buttons Popup.OK and Popup.CANCEL (OK shows for types 1 and
-- 2, Cancel for type 1 only); the toast shows Popup.TOAST_MESSAGE, fades and closes by itself.

local Popup = {
    NoneType = 0, OkCancelType = 1, SureType = 2,
    VIEW = "ui/component/popup_view",
    TOAST_VIEW = "ui/component/toast_view",
    TITLE = "Panel/Title", MESSAGE = "Panel/Message",
    OK = "Panel/Buttons/OkBtn", CANCEL = "Panel/Buttons/CancelBtn",
    TOAST_MESSAGE = "Panel/Message",
    current = nil,    -- { title, message, popupType, onOk, onCancel, view } while a popup is open
    lastToast = nil,
}

local function openView(path)
    if not UIManager then return nil end
    local ok, view = pcall(UIManager.OpenView, path)
    if ok then return view end
    DebugUtil.MyLogWarning("view {0} not opened: {1}", path, tostring(view))
    return nil
end

local function closeView(path)
    if UIManager then pcall(UIManager.CloseView, path) end
end

local function setText(view, element, text)
    local child = view and view:Find(element)
    local label = child and child:GetComponent("Text")
    if label then label.text = text or "" end
end

-- Joins the button's clicks; the popup leaves them again when it closes.
local function onButton(popup, element, handler)
    local child = popup.view:Find(element)
    local button = child and child:GetComponent("Button")
    if not button then return end
    button.onClick:Add(handler)
    popup.buttons[#popup.buttons + 1] = { button = button, handler = handler }
end

function Popup.Open(title, message, popupType, onOk, onCancel)
    Popup.Close()
    Popup.current = { title = title, message = message, popupType = popupType or Popup.SureType,
                      onOk = onOk, onCancel = onCancel, buttons = {} }
    DebugUtil.MyLog("popup: {0} {1}", title or "", message or "")
    local popup = Popup.current
    popup.view = openView(Popup.VIEW)
    if popup.view then
        setText(popup.view, Popup.TITLE, title)
        setText(popup.view, Popup.MESSAGE, message)
        local ok = popup.view:Find(Popup.OK)
        if ok then ok:SetActive(popup.popupType ~= Popup.NoneType) end
        local cancel = popup.view:Find(Popup.CANCEL)
        if cancel then cancel:SetActive(popup.popupType == Popup.OkCancelType) end
        onButton(popup, Popup.OK, function() Popup.Answer(true) end)
        onButton(popup, Popup.CANCEL, function() Popup.Answer(false) end)
    end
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
    local p = Popup.current
    if not p then return end
    Popup.current = nil
    -- The view may already be gone (closed by someone else): its buttons then need nothing.
    for _, b in ipairs(p.buttons) do pcall(function() b.button.onClick:Remove(b.handler) end) end
    if p.view then closeView(Popup.VIEW) end
end

-- A new toast replaces the one shown, so its time starts again.
function Popup.Toast(message)
    Popup.lastToast = message
    DebugUtil.MyLog("toast: {0}", message or "")
    closeView(Popup.TOAST_VIEW)
    setText(openView(Popup.TOAST_VIEW), Popup.TOAST_MESSAGE, message)
end

return Popup
