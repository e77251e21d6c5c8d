#include "account/TwoFactorSetupDialog.h"

#include "account/ProfileNotices.h"
#include "platform/Clipboard.h"
#include "platform/Platform.h"

QCoro::Task<std::optional<QString>> TwoFactorSetupDialog::exec(QString secret, QString provisioningUri)
{
    auto alive = QPointer(this);
    setSetup(secret, provisioningUri);
    std::optional<QString> code = co_await TwoFactorLoginDialog::exec();
    if (alive)
        forgetSecret();
    co_return code;
}

TwoFactorSetupDialog::~TwoFactorSetupDialog()
{
    // Gone while open (its screen released without closing it).
    if (!m_secret.isEmpty())
        forgetSecret();
}

void TwoFactorSetupDialog::forgetSecret()
{
    // The secret must not outlive the dialog on the clipboard either; text
    // the user copied since is theirs and stays.
    auto *clipboard = Platform::find<Clipboard>();
    if (clipboard && !m_secret.isEmpty() && clipboard->text() == m_secret)
        clipboard->setText(QString());
    setSetup({}, {});
}

void TwoFactorSetupDialog::copySecret()
{
    if (auto *clipboard = Platform::find<Clipboard>())
        clipboard->setText(m_secret);
    ProfileNotices::plainAtBottom(QStringLiteral("Copied"), QStringLiteral("Secret key copied to clipboard"));
}

void TwoFactorSetupDialog::setSetup(const QString &secret, const QString &provisioningUri)
{
    if (m_secret == secret && m_provisioningUri == provisioningUri)
        return;
    m_secret = secret;
    m_provisioningUri = provisioningUri;
    Q_EMIT setupChanged();
}
