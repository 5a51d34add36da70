// Writes the texts of the main window's definition that the form reader looks up in the translations, as C++ that
// lupdate reads: one QT_TRANSLATE_NOOP3 each, with the definition's name as context and the component's property
// as disambiguation. The definition is read by the program's own reader, so the list is exactly what it asks for.
//
//   form_texts > form_texts.cpp      (scripts/update-translations runs it)

#include "app/MainForm.h"
#include "controls/SetupCtrls.h"
#include "platform/FormReader.h"

#include <QApplication>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {

struct Text
{
    QByteArray context, source, place;
    bool operator==(const Text &) const = default;
};

// Answers no look-up, and keeps every one asked for.
class RecordingTranslator : public QTranslator
{
public:
    QList<Text> texts;

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int) const override
    {
        const Text text{context, sourceText, disambiguation};
        if (!texts.contains(text))
            const_cast<RecordingTranslator *>(this)->texts.append(text);
        return {};
    }
};

QByteArray cString(const QByteArray &text)
{
    QByteArray quoted = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + '"';
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterSetupControls();
    QApplication application(argc, argv);
    RecordingTranslator recorder;
    QCoreApplication::installTranslator(&recorder);

    const auto form = std::make_unique<TMainForm>();
    try {
        ReadFormFile(form.get(), TMainForm::DefinitionFile, TUnboundFields::Refused);
    } catch (const EFormError &error) {
        std::fprintf(stderr, "form_texts: %s\n", qPrintable(error.Message()));
        return 1;
    }
    QCoreApplication::removeTranslator(&recorder);

    const QByteArray definition = form->objectName().toUtf8();
    std::printf("// The texts of %s's definition that are looked up in the translations, written by form_texts for\n"
                "// lupdate. Not compiled.\n\n"
                "static const char *const %sTexts[][2] = {\n",
                definition.constData(), definition.constData());
    for (const Text &text : std::as_const(recorder.texts))
        if (text.context == definition)
            std::printf("    QT_TRANSLATE_NOOP3(%s, %s, %s),\n", cString(text.context).constData(),
                        cString(text.source).constData(), cString(text.place).constData());
    std::printf("};\n");
    return 0;
}
