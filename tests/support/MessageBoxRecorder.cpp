/*
 * Hooks the application's message boxes, noting each text and returning one fixed answer.
 */
#include "support/MessageBoxRecorder.h"

#include "platform/Application.h"

MessageBoxRecorder::MessageBoxRecorder(QMessageBox::StandardButton answer)
{
    TApplication::SetMessageBoxHook(
        [this, answer](const QString &text, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
            texts << text;
            return answer;
        });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // The hook captured this object's address, so it must go first.
    TApplication::SetMessageBoxHook({});
}
