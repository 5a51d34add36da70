#pragma once

#include <QList>
#include <QMetaProperty>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QObject;
class TForm;

// A property naming a component, set once the whole definition is read: it may name one made later.
struct PendingReference
{
    QPointer<QObject> object;
    QMetaProperty property;
    QString name;
    int line;
    QObject *target = nullptr;
};

// A definition that fails leaves the window as it found it: every value it set on the window (or on what the
// window holds, such as its font) is put back, last set first, before the components go.
class FormUndo
{
public:
    void RememberRoot(TForm *root);
    void RememberProperty(QObject *object, const QMetaProperty &property);
    void Restore();

private:
    std::vector<std::function<void()>> steps_;
};

// What reading a definition has made so far, which the passes after the last line work on.
struct FormBuild
{
    FormBuild(TForm *root, const QString &source, const QString &pictureFolder)
        : root(root), source(source), pictureFolder(pictureFolder)
    {
    }

    TForm *root;
    QString source;
    QString pictureFolder;
    int rootLine = 1;
    QList<QPointer<QObject>> created;
    std::vector<PendingReference> references;
    FormUndo undo;

    [[noreturn]] void Fail(int line, const QString &fault) const;
};

// The passes, in the order they run once every line is read; each throws EFormError on a fault.
void ResolveReferences(FormBuild &build);
void CheckReferenceCycles(const FormBuild &build);
void AssignFields(FormBuild &build);
void CheckFieldsBound(const FormBuild &build);
void ApplyTabOrder(const FormBuild &build);
