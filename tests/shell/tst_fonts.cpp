#include "TestSupport.h"

#include "shell/MyApp.h"
#include "ui/IconMapper.h"
#include "ui/Theme.h"

#include <QFile>

#include <QFont>
#include <QRawFont>
#include <QTest>

// The fonts load in two steps around the first frame: the text faces before
// it, the icon font after it. The steps run in order in one process, as in
// the app.
class FontsTest : public QObject
{
    Q_OBJECT

    static QRawFont resolved(int weight)
    {
        QFont font(Theme::fontFamily());
        font.setWeight(QFont::Weight(weight));
        font.setPixelSize(16);
        return QRawFont::fromFont(font);
    }

    // The weight written in the file that draws, not the one asked for.
    static int fileWeight(const QRawFont &raw)
    {
        const QByteArray os2 = raw.fontTable("OS/2");
        if (os2.size() < 6)
            return -1;
        return (uchar(os2[4]) << 8) | uchar(os2[5]);
    }

private slots:
    // Plain and bold text (the splash's name) draw from their own Mulish
    // files before the first frame, not from a synthesized bold or another
    // family, when the faces load on the start's worker as in the app.
    // Starting or finishing again does nothing.
    void textFacesComeBeforeTheFirstFrame()
    {
        MyApp::startLoadingFirstFrameFonts();
        MyApp::loadFirstFrameFonts();
        MyApp::startLoadingFirstFrameFonts();
        MyApp::loadFirstFrameFonts();
        for (const int weight : {400, 700}) {
            const QRawFont raw = resolved(weight);
            QCOMPARE(raw.familyName(), QStringLiteral("Mulish"));
            QCOMPARE(fileWeight(raw), weight);
            QVERIFY(raw.supportsCharacter(u'T') && raw.supportsCharacter(u'v'));
        }
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("Mulish"));
    }

    void iconFontFollows()
    {
        const QString path =
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        if (!QFile::exists(path))
            QSKIP("The Material Icons font is not installed");
        MyApp::loadRemainingFonts();
        QFont font(IconMapper::fontFamily());
        font.setPixelSize(24);
        const QRawFont raw = QRawFont::fromFont(font);
        QCOMPARE(raw.familyName(), IconMapper::fontFamily());
        QVERIFY(raw.supportsCharacter(IconMapper::symbol(QStringLiteral("restaurant")).at(0)));
    }
};

TRADVALE_TEST_MAIN(FontsTest)
#include "tst_fonts.moc"
