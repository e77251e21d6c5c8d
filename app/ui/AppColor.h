#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

class QJSEngine;
class QQmlEngine;

// The palette: every colour a screen draws with, named by what it is for,
// with one value per colour scheme (Theme::isDark(), light until the root
// view sets a theme). QML never writes a colour literal; it names a token
// here. The first six are the product's documented theme colours; the rest
// are the kit's tokens, chosen so that each text token reads at 4.5:1 or
// better on the surfaces it is meant for, and each border or focus token at
// 3:1 (tests/ui/tst_palette checks the pairs).
//
// Text tokens and what they sit on:
//   label, textSecondary, link, danger, success, warning -> background, surface
//   onAccent -> accent; onDanger -> danger; onInfo -> info
//   onBrand -> glassOnBrand over brandStart..brandEnd
//   onWarningSurface, warning -> warningSurface
//   onNotice -> noticeError, noticeSuccess, noticeInfo, noticeWarning
// `primary` (the brand teal) is for decoration (banners, rings, the pin),
// never for small text or for the fill behind a label in the light scheme.
class AppColor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

#define TRADVALE_COLOR_TOKEN(name) Q_PROPERTY(QColor name READ name NOTIFY themeChanged)
    TRADVALE_COLOR_TOKEN(background)
    TRADVALE_COLOR_TOKEN(label)
    TRADVALE_COLOR_TOKEN(sublabel)
    TRADVALE_COLOR_TOKEN(hint)
    TRADVALE_COLOR_TOKEN(surface)
    TRADVALE_COLOR_TOKEN(inputBackground)

    TRADVALE_COLOR_TOKEN(textSecondary)
    TRADVALE_COLOR_TOKEN(primary)
    TRADVALE_COLOR_TOKEN(accent)
    TRADVALE_COLOR_TOKEN(onAccent)
    TRADVALE_COLOR_TOKEN(link)
    TRADVALE_COLOR_TOKEN(danger)
    TRADVALE_COLOR_TOKEN(onDanger)
    TRADVALE_COLOR_TOKEN(success)
    TRADVALE_COLOR_TOKEN(warning)
    TRADVALE_COLOR_TOKEN(warningSurface)
    TRADVALE_COLOR_TOKEN(onWarningSurface)
    TRADVALE_COLOR_TOKEN(info)
    TRADVALE_COLOR_TOKEN(onInfo)
    TRADVALE_COLOR_TOKEN(border)
    TRADVALE_COLOR_TOKEN(divider)
    TRADVALE_COLOR_TOKEN(focus)
    TRADVALE_COLOR_TOKEN(scrim)
    TRADVALE_COLOR_TOKEN(frameStart)
    TRADVALE_COLOR_TOKEN(frameEnd)
    TRADVALE_COLOR_TOKEN(brandStart)
    TRADVALE_COLOR_TOKEN(brandEnd)
    TRADVALE_COLOR_TOKEN(onBrand)
    TRADVALE_COLOR_TOKEN(glassFill)
    TRADVALE_COLOR_TOKEN(glassBorder)
    TRADVALE_COLOR_TOKEN(glassOnBrand)
    TRADVALE_COLOR_TOKEN(mapBackground)
    TRADVALE_COLOR_TOKEN(noticeError)
    TRADVALE_COLOR_TOKEN(noticeSuccess)
    TRADVALE_COLOR_TOKEN(noticeInfo)
    TRADVALE_COLOR_TOKEN(noticeWarning)
    TRADVALE_COLOR_TOKEN(onNotice)
    TRADVALE_COLOR_TOKEN(shadow)
    TRADVALE_COLOR_TOKEN(codeBackground)
#undef TRADVALE_COLOR_TOKEN

public:
    static AppColor &instance();
    static AppColor *create(QQmlEngine *, QJSEngine *);

    struct Token
    {
        const char *name;
        QRgb light;
        QRgb dark;
    };
    // Every token, for the palette tests.
    static const Token *tokens(int *count);
    // The value of a named token in the given scheme (invalid when unknown).
    static QColor token(const char *name, bool dark);

    static QColor background();      // screen background
    static QColor label();           // main text
    static QColor sublabel();        // secondary text ("Skip" of the slides)
    static QColor hint();            // faint hint, not for text on light surfaces
    static QColor surface();         // surfaces drawn on the background
    static QColor inputBackground(); // input field fill

    static QColor textSecondary();    // secondary text that must stay readable
    static QColor primary();          // the brand teal, decoration only
    static QColor accent();           // filled buttons, switches, focused fields
    static QColor onAccent();         // text and icons on accent
    static QColor link();             // links and brand-coloured text or icons
    static QColor danger();           // the one error red: error text, destructive actions
    static QColor onDanger();         // text on a danger fill
    static QColor success();          // success text and icons
    static QColor warning();          // warning text and icons
    static QColor warningSurface();   // the fill of a warning card
    static QColor onWarningSurface(); // text on a warning card
    static QColor info();             // the fill of informational actions
    static QColor onInfo();           // text on info
    static QColor border();           // control outlines (3:1)
    static QColor divider();          // decorative separators
    static QColor focus();            // the keyboard focus ring (3:1)
    static QColor scrim();            // behind modal dialogs and busy overlays
    static QColor frameStart();       // the account screens' backdrop gradient
    static QColor frameEnd();
    static QColor brandStart();       // the splash and update screens' gradient
    static QColor brandEnd();
    static QColor onBrand();          // text on the brand gradient's cards
    static QColor glassFill();        // the frosted card on plain backdrops
    static QColor glassBorder();
    static QColor glassOnBrand();     // the frosted card on the brand gradient
    static QColor mapBackground();    // the map before (or without) tiles
    static QColor noticeError();      // notice fills
    static QColor noticeSuccess();
    static QColor noticeInfo();
    static QColor noticeWarning();
    static QColor onNotice();         // notice text
    static QColor shadow();           // the base of drop shadows (used with alpha())
    static QColor codeBackground();   // behind a QR code: light in both schemes, or it does not scan

    // The status is upper-cased and compared exactly (no trimming); unknown
    // statuses, "COMPLETED" and "DISPUTED" included, get neutral grey.
    Q_INVOKABLE static QColor getStatusTextColor(const QString &status);
    Q_INVOKABLE static QColor getStatusBgColor(const QString &status);
    // Colours that stay the same in both schemes, chosen here by what they
    // mark, like the order statuses' above: the folders name what a badge or
    // card shows and never pick a colour of their own.

    // One strong colour each: the business home's cards and tiles, and the
    // marks of the staff roles.
    enum class Accent { Blue, Teal, Orange, Purple, Red, Green, Indigo, Slate, Grey };
    static QColor accentOf(Accent accent);
    // The business home's app bar, and the text and icons drawn on it.
    static QColor appBar();
    static QColor onAppBar();

    // A badge, pill or card in one hue: its text and icons, its fill and its
    // outline.
    struct Tone
    {
        QColor ink;
        QColor tint;
        QColor border;
    };
    // The identity check's badge: "VERIFIED", "PENDING" (exactly), anything
    // else as not verified.
    static Tone identityTone(const QString &kycStatus);
    // A delivery countdown by its urgency: "expired", "soon", "under48",
    // anything else as active.
    static Tone deliveryTone(const QString &urgency);
    // A timeline event's look by its type, exactly as sent; none for a type
    // without a look of its own.
    static std::optional<Tone> timelineTone(const QString &eventType);
    // A timeline event without a look of its own: the fill and outline, and
    // the ink of who caused it ("BUYER", "SELLER", "AI", "ADMIN", compared
    // upper-cased; anyone else grey).
    static Tone unlistedEventTone();
    static QColor actorColor(const QString &actorType);
    // A dispute countdown's pill; part: "background", "border", "icon",
    // "label", anything else the time.
    static QColor countdownPill(bool expired, const QString &part);
    // The AI arbitration card; part: "background", "border", "icon", "title",
    // anything else the text.
    static QColor reasoningColor(const QString &part);
    // A wallet card's gradient (start, end) by its currency code.
    static std::pair<QColor, QColor> walletGradient(const QString &currency);
    // A quote's badge by status ("REJECTED", "ACCEPTED", "REPLIED" or
    // "PRICE_QUOTED", "PENDING"; anything else grey).
    static QColor quoteStatusColor(const QString &status);
    // An ad campaign's status ("COMPLETED", "PAUSED", "ACTIVE"; anything else
    // grey).
    static QColor campaignStatusColor(const QString &status);
    // Black or white, whichever reads better on the fill.
    static QColor readableOn(const QColor &fill);
    // The onboarding slides' backdrops: the first, third, ... slide mint,
    // the others a blue haze.
    static QColor onboardingBackdrop(int slide);

    // The contrast ratio of two opaque colours (WCAG 2: 1 to 21).
    Q_INVOKABLE static qreal contrast(const QColor &a, const QColor &b);
    // `color` with its alpha multiplied by `opacity` (hover and pressed tints).
    Q_INVOKABLE static QColor alpha(const QColor &color, qreal opacity);

Q_SIGNALS:
    void themeChanged();

private:
    explicit AppColor(QObject *parent = nullptr);
};
