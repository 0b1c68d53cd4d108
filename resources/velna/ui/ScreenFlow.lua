-- ScreenFlow: which screen comes first, and what runs each frame.
local ScreenFlow = { started = false, time = 0 }

function ScreenFlow.Start()
    ScreenFlow.started = true
    DebugUtil.MyLog("screen flow started")
    -- The connection dialog is the first screen once the app offers it to the scripts.
    if ScanningView and ScanningView.OpenView then
        ScanningView.OpenView()
    end
end

function ScreenFlow.Update(dt)
    ScreenFlow.time = ScreenFlow.time + dt
end

return ScreenFlow
