#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The icon of a category's icon name. Icons are glyphs of the "Material Icons"
// font (Debian: fonts-material-design-icons-iconfont); views show
// IconMapper.glyph(name) in that font.
class IconMapper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    using QObject::QObject;

    static QString fontFamily() { return QStringLiteral("Material Icons"); }

    // The Material icon of the same name for the known category names (exact,
    // case-sensitive); "category" for any other name and for none.
    Q_INVOKABLE static QString getIcon(const QString &name);
    // The font's character for getIcon(name).
    Q_INVOKABLE static QString glyph(const QString &name);
    // The font's character for an interface icon or a category name (the
    // kit's Icon shows it); empty for an unknown name.
    Q_INVOKABLE static QString symbol(const QString &name);
    static QStringList symbolNames();
};
