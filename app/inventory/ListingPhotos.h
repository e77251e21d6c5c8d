#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class ListingFormController;

// The listing editor's pictures: the stored entries (web addresses or the
// copies in the media folder), picking and removing them, and the upload of
// the copies when the listing is saved online.
class ListingPhotos : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of ListingFormController")
    Q_PROPERTY(QStringList mediaPaths READ mediaPaths NOTIFY changed)
    // The file names shown as chips.
    Q_PROPERTY(QVariantList mediaChips READ mediaChips NOTIFY changed)

public:
    explicit ListingPhotos(ListingFormController &form);

    QStringList mediaPaths() const { return m_paths; }
    QVariantList mediaChips() const;
    void fill(const QStringList &entries);

    // The entries to store: each of our own copies uploaded when online (its
    // address on success), anything else as it is.
    QCoro::Task<QStringList> uploaded();

    Q_INVOKABLE void pickMedia();
    Q_INVOKABLE void removeMedia(int index);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> pickFlow();

    ListingFormController &m_form;
    QStringList m_paths;
};
