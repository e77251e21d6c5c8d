/*
 * Turns text into a matrix of dark and light modules with libqrencode, then paints that matrix
 * either into an image or into a QML item. Both ways share one drawing routine. The item keeps its
 * matrix between paints and encodes again only when its text changes.
 */
#include "ui/QrCode.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>

namespace QrCode {

namespace {

// Draws the modules into `area`. Module edges are rounded to whole pixels from
// their exact positions, so neighbours always touch: no gaps, no overlaps.
void draw(QPainter &painter, const Matrix &matrix, const QRectF &area)
{
    const double cell = area.width() / matrix.width;
    // With a 180 pixel area at 10 and 21 modules, a cell is 8.57 wide: the edges fall at 10, 19
    // and 27, so the modules are 9 and 8 pixels wide.
    auto edge = [cell](double origin, int index) { return std::lround(origin + index * cell); };
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < matrix.width; ++y) {
        for (int x = 0; x < matrix.width; ++x) {
            if (!matrix.isDark(x, y))
                continue;
            const long left = edge(area.left(), x);
            const long top = edge(area.top(), y);
            painter.drawRect(QRect(int(left), int(top), int(edge(area.left(), x + 1) - left),
                                   int(edge(area.top(), y + 1) - top)));
        }
    }
}

} // namespace

std::optional<Matrix> encode(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the size, and the last argument keeps upper and lower case
    // distinct. Null comes back on failure, such as a text too long for any symbol.
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return std::nullopt;
    Matrix matrix;
    matrix.width = code->width;
    matrix.dark.reserve(code->width * code->width);
    // The lowest bit of each byte is the module's colour; the other bits are masked off.
    for (int i = 0; i < code->width * code->width; ++i)
        matrix.dark.append(code->data[i] & 1);
    QRcode_free(code);
    return matrix;
}

QImage render(const QString &text, int size, int margin)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared even when nothing gets drawn.
    image.fill(Qt::transparent);
    if (const std::optional<Matrix> matrix = encode(text)) {
        QPainter painter(&image);
        draw(painter, *matrix, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    }
    return image;
}

} // namespace QrCode

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    m_matrix = QrCode::encode(text);
    update();
    Q_EMIT textChanged();
}

void QrCodeItem::setMargin(int margin)
{
    if (m_margin == margin)
        return;
    m_margin = margin;
    update();
    Q_EMIT marginChanged();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (!m_matrix)
        return;
    // The shorter side decides: a 200 by 300 item with margin 10 gets a 180 pixel symbol, placed
    // at the top left.
    const double side = std::min(width(), height()) - 2 * m_margin;
    if (side > 0)
        QrCode::draw(*painter, *m_matrix, QRectF(m_margin, m_margin, side, side));
}
