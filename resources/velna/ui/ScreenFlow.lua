-- ScreenFlow (a global: the app calls ScreenFlow.Back): which screen is in front and how the
-- child moves between them.
--
--   start-up check (the update view) -> home -> connection view when asked -> editor
--
-- The home screen opens once the start-up check is over. Its buttons: connect opens the
-- connection view; new project and open project open the editor (a project file given on the
-- command line goes to the editor at once). ScreenFlow.NeedRobot() is for the editor: it opens
-- the connection view over it. ScreenFlow.Back() (Escape and the system back key) closes the top
-- dialog first (popup, then connection or password view), then goes from the editor back home
-- and from the controller back to where it came from. The scene "cerida" (the editor's
-- controller button) shows the remote control; leaving that scene closes it again.
-- Tapping the home screen's title five times within three seconds opens the password view.
local Popup = require "Popup"

ScreenFlow = {
    HOME = "ui/home/home_view",
    SCANNING = "ui/scanning/scanning_view",
    PASSWORD = "ui/password/password_view",
    EDITOR = "Scratch/ui/scratch_programming_view",
    CONTROLLER = "ui/controller/controller_view",
    CONTROLLER_SCENE = "cerida",
    started = false, time = 0,
    home = nil,          -- the home view's object once open
    screen = nil,        -- "home", "editor" or "controller"
    beforeController = nil,
    dialogs = {},        -- paths of the dialogs open over the screen, top last
    projectFile = nil,   -- the project the editor was asked to open (nil: a new one)
    editorRequests = 0,
    titleTaps = {},
}

local function log(fmt, ...)
    if DebugUtil then DebugUtil.MyLog(fmt, ...) end
end

local function text(key)
    if LocalizationController then return LocalizationController.Get(key) end
    return key
end

local function removeDialog(path)
    for i = #ScreenFlow.dialogs, 1, -1 do
        if ScreenFlow.dialogs[i] == path then table.remove(ScreenFlow.dialogs, i) end
    end
end

local function pushDialog(path)
    removeDialog(path)
    ScreenFlow.dialogs[#ScreenFlow.dialogs + 1] = path
end

local function watchDialog(path)
    if not Facade then return end
    local ok, err = pcall(Facade.RegisterObserver, path, function(note)
        -- Whoever opens the dialog (this flow, the editor, the app), back closes it.
        if note.Type == "open" then pushDialog(path)
        elseif note.Type == "close" then removeDialog(path) end
        return true
    end)
    if not ok then log("screen flow: dialogs not followed: {0}", tostring(err)) end
end

local function onClick(view, element, handler)
    local child = view and view:Find(element)
    local button = child and child:GetComponent("Button")
    if button then button.onClick:Add(handler) else log("screen flow: no button {0}", element) end
end

function ScreenFlow.Start()
    ScreenFlow.started = true
    log("screen flow started")
    watchDialog(ScreenFlow.SCANNING)
    watchDialog(ScreenFlow.PASSWORD)
    ScreenFlow.TryShowHome()
end

-- The home screen, once the start-up check is over (the update view shows until then).
function ScreenFlow.TryShowHome()
    if ScreenFlow.home then return true end
    if AppFlow and not AppFlow.StartupDone() then return false end
    ScreenFlow.ShowHome()
    return true
end

function ScreenFlow.ShowHome()
    if not UIManager then return end
    local ok, view = pcall(UIManager.OpenView, ScreenFlow.HOME)
    if not ok or not view then
        log("screen flow: home not opened: {0}", tostring(view))
        return
    end
    ScreenFlow.home = view
    ScreenFlow.screen = "home"
    onClick(view, "Actions/ConnectBtn", function() ScreenFlow.OpenConnection() end)
    onClick(view, "Actions/NewProjectBtn", function() ScreenFlow.OpenEditor(nil) end)
    onClick(view, "Actions/OpenProjectBtn", function() ScreenFlow.OpenEditor("open") end)
    onClick(view, "TitleBar/Title", function() ScreenFlow.TapTitle() end)
    local file = AppFlow and AppFlow.projectFile or ""
    if file ~= "" then ScreenFlow.OpenEditor(file) end
end

function ScreenFlow.OpenConnection()
    if not (ScanningView and ScanningView.OpenView) then return false end
    local ok, view = pcall(ScanningView.OpenView)
    if not ok or not view then
        Popup.Toast(text("ui.robot_status.none"))
        return false
    end
    pushDialog(ScreenFlow.SCANNING)
    return true
end

-- The editor asks for a robot: the connection view over it.
function ScreenFlow.NeedRobot()
    return ScreenFlow.OpenConnection()
end

-- project: nil for a new project, "open" for the project list, or a project file's path.
function ScreenFlow.OpenEditor(project)
    ScreenFlow.editorRequests = ScreenFlow.editorRequests + 1
    ScreenFlow.projectFile = project
    log("screen flow: editor asked for ({0})", tostring(project))
    local ok, view = pcall(UIManager.OpenView, ScreenFlow.EDITOR)
    if not ok or not view then
        Popup.Toast(text("ui.home.editor_missing"))
        return false
    end
    ScreenFlow.screen = "editor"
    ScreenFlow.AttachEditor(view, project)
    return true
end

-- The editor screen's own buttons that belong to the flow, and the project it was asked for.
function ScreenFlow.AttachEditor(view, project)
    local editor = ScratchProgrammingView and ScratchProgrammingView.Current()
    if not editor then return end
    if not editor.flowAttached then
        editor.flowAttached = true
        onClick(view, "TopBar/HomeBtn", function() ScreenFlow.Home() end)
        onClick(view, "TopBar/Connection", function()
            if not editor.connected then ScreenFlow.NeedRobot() end
        end)
    end
    if project == "open" then editor:ClickOpenButton()
    elseif project then editor:OpenProjectFile(project) end
end

-- The way home from the editor.
function ScreenFlow.Home()
    local editor = ScratchProgrammingView and ScratchProgrammingView.Current()
    if ScreenFlow.screen == "editor" and editor then editor:LeaveEditor() end
    if ScreenFlow.screen == "editor" and UIManager then pcall(UIManager.CloseView, ScreenFlow.EDITOR) end
    ScreenFlow.screen = "home"
    if ScreenFlow.home and UIManager then pcall(UIManager.OpenView, ScreenFlow.HOME) end
end

-- Adapter switched scenes (AppFlow tells us).
function ScreenFlow.OnScene(name)
    log("screen flow: scene {0}", name)
    if name == ScreenFlow.CONTROLLER_SCENE then
        local ok, view = pcall(UIManager.OpenView, ScreenFlow.CONTROLLER)
        if not ok or not view then
            log("screen flow: controller not opened: {0}", tostring(view))
            return
        end
        if ScreenFlow.screen ~= "controller" then ScreenFlow.beforeController = ScreenFlow.screen end
        ScreenFlow.screen = "controller"
    elseif ScreenFlow.screen == "controller" then
        pcall(UIManager.CloseView, ScreenFlow.CONTROLLER)
        ScreenFlow.screen = ScreenFlow.beforeController or "home"
        local editor = ScratchProgrammingView and ScratchProgrammingView.Current()
        if ScreenFlow.screen == "editor" and editor then editor:OnBecameActive() end
    end
end

function ScreenFlow.Back()
    if Popup.current then
        Popup.Answer(false)
        return true
    end
    local top = ScreenFlow.dialogs[#ScreenFlow.dialogs]
    if top then
        removeDialog(top)
        if UIManager then pcall(UIManager.CloseView, top) end
        return true
    end
    if ScreenFlow.screen == "controller" then
        if AppFlow then AppFlow.BackToLastScene() end  -- OnScene closes it
        return true
    end
    if ScreenFlow.screen == "editor" then
        ScreenFlow.Home()
        return true
    end
    return false
end

function ScreenFlow.TapTitle()
    local now = Time and Time.realtimeSinceStartup or 0
    local taps = {}
    for _, t in ipairs(ScreenFlow.titleTaps) do
        if now - t <= 3 then taps[#taps + 1] = t end
    end
    taps[#taps + 1] = now
    ScreenFlow.titleTaps = taps
    if #taps >= 5 then
        ScreenFlow.titleTaps = {}
        if PasswordView and PasswordView.OpenView() then pushDialog(ScreenFlow.PASSWORD) end
    end
end

function ScreenFlow.Update(dt)
    ScreenFlow.time = ScreenFlow.time + dt
    if ScreenFlow.started and not ScreenFlow.home then ScreenFlow.TryShowHome() end
end

return ScreenFlow
