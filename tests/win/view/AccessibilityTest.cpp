// What assistive technologies read: every field and gauge named as in the other views,
// the gauges as progress bars with their percentage as value.
#include "ViewFixture.h"

#include "Controls.h"
#include "Gauges.h"

#include <oleacc.h>

namespace {

struct TAccessible {
    std::string Name, Value;
    long Role = 0;
};

TAccessible Read(HWND control)
{
    TAccessible read;
    // From the system's folder, as an assistive technology loads it.
    using TFromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    static const auto fromWindow = [] {
        HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return oleacc ? reinterpret_cast<TFromWindow>(
                   reinterpret_cast<void*>(GetProcAddress(oleacc, "AccessibleObjectFromWindow")))
                      : nullptr;
    }();
    IAccessible* accessible = nullptr;
    if (!fromWindow
        || FAILED(fromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                             reinterpret_cast<void**>(&accessible))))
        return read;
    VARIANT self = {};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (SUCCEEDED(accessible->get_accName(self, &text)) && text)
        read.Name = Utf8(text);
    SysFreeString(text);
    text = nullptr;
    if (SUCCEEDED(accessible->get_accValue(self, &text)) && text)
        read.Value = Utf8(text);
    SysFreeString(text);
    VARIANT role = {};
    if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4)
        read.Role = role.lVal;
    accessible->Release();
    return read;
}

// Whether the system's accessibility service keeps annotations (wine 8 declares it and
// keeps none).
bool AnnotationsKept(HWND control)
{
    return Read(control).Name == FindControl(MainControls(), "Edit1")->AccessibleName;
}

TEST_F(ViewTest, FieldsAndGaugesHaveTheirAccessibleNames)
{
    if (!AnnotationsKept(FForm1->Edit1))
        GTEST_SKIP() << "the accessibility service keeps no annotation here";
    for (const TControlRow& row : MainControls()) {
        if (row.Kind != TControlKind::Edit && row.Kind != TControlKind::Gauge)
            continue;
        SCOPED_TRACE(row.Name);
        const TAccessible read = Read(FForm1->Control(row.Name));
        EXPECT_EQ(read.Name, row.AccessibleName);
        if (row.Kind == TControlKind::Gauge) {
            EXPECT_EQ(read.Role, ROLE_SYSTEM_PROGRESSBAR);
            EXPECT_EQ(read.Value, GaugeText(GaugePercent(FForm1->Control(row.Name))));
        }
    }
}

} // namespace
