#pragma once

#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// QR symbols encoded with libqrencode and drawn by us: black square modules
// without gaps on a transparent background, inside a quiet margin.
namespace QrCode {

struct Matrix
{
    int width = 0;      // modules per side
    QList<bool> dark;   // row by row
    bool isDark(int x, int y) const { return dark.at(y * width + x); }
};

// Error correction L, the smallest version that holds the text. None for an
// empty text (there is nothing to encode).
std::optional<Matrix> encode(const QString &text);

// The symbol drawn into a square of `size` pixels with `margin` left free on
// every side; transparent when there is nothing to draw.
QImage render(const QString &text, int size, int margin);

} // namespace QrCode

// The QR code of a text, for QML.
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int margin() const { return m_margin; }
    void setMargin(int margin);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();
    void marginChanged();

private:
    QString m_text;
    int m_margin = 10;
    std::optional<QrCode::Matrix> m_matrix;
};
