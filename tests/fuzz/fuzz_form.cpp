// Feeds arbitrary text to the form-definition reader: it must build the window or throw EFormError,
// never crash, hang or leave half-built components behind.

#include "app/MainForm.h"
#include "controls/SetupCtrls.h"
#include "platform/FormReader.h"
#include "platform/Owner.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_form";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    RegisterSetupControls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TMainForm form;
    try {
        // Pictures come from the program's own resources, so a definition can name the photograph.
        ReadForm(&form, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("fuzz"),
                 QStringLiteral(":"));
    } catch (const EFormError &) {
        if (!Owner::Components(&form).isEmpty())
            __builtin_trap();
    }
    return 0;
}
