// The page's side of the WebAssembly module: the main window's model and the windows'
// rows, reached by the page's JavaScript through plain C functions that take and return
// UTF-8 text. Each call is one user action; none lets an exception out (the model
// catches the rules' errors itself, and what escapes here becomes an error box), and
// each returns JSON (form/PageData.h) that stays valid until the next call.

#include "ErrorText.h"
#include "Errors.h"
#include "FormModel.h"
#include "PageData.h"
#include "SharedAddress.h"

#include <emscripten/emscripten.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<TFormModel> Model = std::make_unique<TFormModel>();
std::string Result;

// `action`'s JSON, or an update whose one error box tells what went wrong.
template <class TAction>
const char* Answer(TAction action)
{
    try {
        Result = action();
    } catch (...) {
        Result = ErrorUpdateJson(CurrentExceptionMessage());
    }
    return Result.c_str();
}

} // namespace

extern "C" {

// The windows' rows and the main window's opening state (controls.json); the application
// title comes from the module's file name, as the desktop program's comes from its
// program file.
EMSCRIPTEN_KEEPALIVE const char* Layout()
{
    return Answer([] { return LayoutJson(ApplicationTitleFromPath(PUISSANCE_MODULE_FILE)); });
}

// The first focus in the main window (FormActivate).
EMSCRIPTEN_KEEPALIVE const char* Activate()
{
    return Answer([] {
        Model->Activate();
        return TakeUpdateJson(*Model);
    });
}

// The user's edit that left `text` in the field named `control`.
EMSCRIPTEN_KEEPALIVE const char* UserChanged(const char* control, const char* text)
{
    return Answer([control, text] {
        Model->UserChanged(control, text);
        return TakeUpdateJson(*Model);
    });
}

// "Calculer" (Button2Click).
EMSCRIPTEN_KEEPALIVE const char* Calculer()
{
    return Answer([] {
        Model->Calculer();
        return TakeUpdateJson(*Model);
    });
}

// The fragment of the page's address for the fields as they stand (form/SharedAddress.h),
// as a JSON string: "" when the address carries no character.
EMSCRIPTEN_KEEPALIVE const char* Address()
{
    return Answer([] { return JsonString(SharedAddress(*Model)); });
}

// An address's fragment (without "#") opened after the first activation: its values
// typed into their fields and "Calculer" pressed, answered with every field and gauge and
// the error boxes; null, and nothing changed, for a fragment that is not one Address()
// writes.
EMSCRIPTEN_KEEPALIVE const char* OpenAddress(const char* fragment)
{
    return Answer([fragment] { return OpenSharedAddress(*Model, fragment) ? TakeStateJson(*Model) : "null"; });
}

// A new session, as a new start of the program: every field and gauge as it starts,
// not yet activated.
EMSCRIPTEN_KEEPALIVE const char* Restart()
{
    return Answer([] {
        Model = std::make_unique<TFormModel>();
        return StateJson(*Model);
    });
}

} // extern "C"
