// The program's entry point: the application object, the main window, then the hidden
// about window; run until the main window closes.
#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    TApplication application;
    TForm1 form1;
    TForm2 form2;
    return application.Run(form1);
}
