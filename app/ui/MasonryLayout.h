#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// Places the rows of a list model in columns, each next row in the shortest
// column (the leftmost of equal ones). Each row's height is known before it
// is drawn: a number role of the model (or one fixed height for all) plus a
// fixed extra part. Rows appended at the end are placed after the others
// without moving any of them; any other change lays everything out afresh.
class MasonryLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // The model role holding a row's own height; empty: every row takes fixedHeight.
    Q_PROPERTY(QString heightRole READ heightRole WRITE setHeightRole NOTIFY heightRoleChanged)
    Q_PROPERTY(qreal fixedHeight READ fixedHeight WRITE setFixedHeight NOTIFY fixedHeightChanged)
    Q_PROPERTY(qreal extraHeight READ extraHeight WRITE setExtraHeight NOTIFY extraHeightChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY layoutChanged)
    Q_PROPERTY(int revision READ revision NOTIFY layoutChanged)

public:
    explicit MasonryLayout(QObject *parent = nullptr);

    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    QString heightRole() const { return m_heightRole; }
    void setHeightRole(const QString &role);
    qreal fixedHeight() const { return m_fixedHeight; }
    void setFixedHeight(qreal height);
    qreal extraHeight() const { return m_extraHeight; }
    void setExtraHeight(qreal height);

    qreal contentHeight() const;
    int revision() const { return m_revision; }
    int count() const { return int(m_rects.size()); }

    Q_INVOKABLE QRectF rectAt(int row) const;
    // Rows whose rectangles meet the band [top, bottom), for views that create
    // delegates only near what is shown.
    Q_INVOKABLE QList<int> rowsIn(qreal top, qreal bottom) const;

Q_SIGNALS:
    void modelChanged();
    void columnsChanged();
    void widthChanged();
    void spacingChanged();
    void heightRoleChanged();
    void fixedHeightChanged();
    void extraHeightChanged();
    void layoutChanged();

private:
    void relayout();
    void placeFrom(int firstRow);
    qreal heightOf(int row) const;
    void onRowsInserted(const QModelIndex &parent, int first, int last);

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    int m_columns = 2;
    qreal m_width = 0;
    qreal m_spacing = 8;
    QString m_heightRole;
    int m_heightRoleId = -1;
    qreal m_fixedHeight = 100;
    qreal m_extraHeight = 0;
    QList<QRectF> m_rects;
    QList<qreal> m_columnBottoms;
    int m_revision = 0;
};
