#pragma once

#include "platform/Control.h"

// A declaration is enough here; the code moc generates for the pointer property gets the full type
// through Q_MOC_INCLUDE.
class TPicture;

// A picture placed by a form definition; with AutoSize it takes the picture's size.
class TImage : public TControl
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/Picture.h")
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(TPicture *Picture READ Picture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    // What the picture shows, in words, for whoever cannot see it: a screen reader reads it as the picture's name.
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_CLASSINFO("Translated", "Description")
public:
    explicit TImage(QObject *owner = nullptr);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    TPicture *Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    QString Description() const { return description_; }
    void SetDescription(const QString &value) { description_ = value; }

    // In the control's own coordinates; unless stretched it has the picture's size and may reach
    // past the edges.
    QRect DestinationRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void pictureChanged();

    TPicture *picture_;
    bool autoSize_ = false;
    bool center_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
    QString description_;
};
