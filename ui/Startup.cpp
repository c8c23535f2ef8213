#include "Startup.h"

#include <memory>
#include <string>

#include "Application.h"
#include "KiroClient.h"
#include "PlanoraData.h"
#include "Prompt.h"
#include "VistaPaths.h"
#include "uFActualizar.h"
#include "uFPrincipal.h"

int RunPlanora(TPlanoraData& data, const std::function<int()>& messageLoop) {
    // The window's link writer stores its folder at once: a folder it would
    // store as another one stops the program before anything is written.
    if (std::string reason = TVistaPaths::GetInstance()->CheckStoredFolders(); !reason.empty()) {
        ShowMessageBox(reason, "Error", TMsgDlgType::mtError);
        return 1;
    }
    PlanoraData = &data;
    data.RunUpdateForm = RunUpdateFormWindow;
    struct Release {
        std::unique_ptr<TFPrincipal> window;
        ~Release() {
            window.reset();
            PlanoraData = nullptr;
            ReleaseKiroClient();
        }
    } release;
    release.window = std::make_unique<TFPrincipal>();
    FPrincipal = release.window.get();
    CreateStartupForms(release.window.get());
    // The installer replaces this program: it must not go on running beside it.
    if (Application().Terminated()) return 0;
    release.window->show();
    return messageLoop();
}
