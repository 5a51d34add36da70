#pragma once

#include <QMessageBox>
#include <QStringList>

// Answers every message box the application would show, in place of a user, and keeps its text; for as long as it
// lives.
class MessageBoxRecorder
{
public:
    explicit MessageBoxRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    // The texts of the boxes, in the order they were asked for.
    QStringList texts;
};
