/*
 * Each setter packs its request as one TAnnotation and hands it to Annotate, which queues it in
 * Pending or, once Asked is set, sends it to the annotation service through Apply.
 * AccessibilityAsked sets Asked, starts COM and replays the queue; ReleaseAccessibility resets it
 * all, so a later request starts the cycle again. The state is shared by plain globals without a
 * lock, so the calls belong on one thread.
 */
#include "Accessibility.h"

#include "Text.h"

#include <oleacc.h>

#include <string>
#include <vector>

namespace {

// One annotation of a control: a text property, or its role.
struct TAnnotation {
    HWND Control;
    const MSAAPROPID* Property;
    std::wstring Text;
    bool operator==(const TAnnotation&) const = default;
};

bool Asked = false;
bool ComStarted = false;
IAccPropServices* Services = nullptr;
// The annotations made before any assistive technology asked, each control's latest.
std::vector<TAnnotation> Pending;

void Apply(const TAnnotation& annotation)
{
    // Null when the service could not be created: the annotation is then dropped.
    if (!Services)
        return;
    if (annotation.Property == &PROPID_ACC_ROLE) {
        VARIANT role = {};
        role.vt = VT_I4;
        role.lVal = ROLE_SYSTEM_PROGRESSBAR;
        Services->SetHwndProp(annotation.Control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_ROLE,
                              role);
    } else {
        Services->SetHwndPropStr(annotation.Control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 *annotation.Property, annotation.Text.c_str());
    }
}

void Annotate(TAnnotation annotation)
{
    if (Asked) {
        Apply(annotation);
        return;
    }
    for (TAnnotation& pending : Pending) {
        // Properties are compared by address, which works because the setters point at the same
        // PROPID constants. A gauge given ten values before the first request keeps one entry,
        // with the last text.
        if (pending.Control == annotation.Control && pending.Property == annotation.Property) {
            pending.Text = std::move(annotation.Text);
            return;
        }
    }
    Pending.push_back(std::move(annotation));
}

} // namespace

void SetAccessibleName(HWND control, std::string_view name)
{
    Annotate({control, &PROPID_ACC_NAME, Wide(name)});
}

void SetAccessibleValue(HWND control, std::string_view value)
{
    Annotate({control, &PROPID_ACC_VALUE, Wide(value)});
    // Raised after the annotation, so that a listener reading the value on this event does not get
    // the previous one.
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void SetProgressBarRole(HWND control)
{
    Annotate({control, &PROPID_ACC_ROLE, {}});
}

void AccessibilityAsked()
{
    if (Asked)
        return;
    Asked = true;
    ComStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    void* services = nullptr;
    if (SUCCEEDED(
            CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &services)))
        Services = static_cast<IAccPropServices*>(services);
    // A control may have been destroyed since its annotation was queued.
    for (const TAnnotation& annotation : Pending)
        if (IsWindow(annotation.Control))
            Apply(annotation);
    Pending.clear();
}

void ReleaseAccessibility()
{
    // The interface is released before CoUninitialize, which may unload the code behind it.
    if (Services)
        Services->Release();
    Services = nullptr;
    if (ComStarted)
        CoUninitialize();
    ComStarted = false;
    Asked = false;
    Pending.clear();
}
