#pragma once

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class MasonryLayout;

// The rows of a MasonryLayout's model that lie near the visible band, in
// model order: a view builds delegates from this model only, so a feed of
// thousands of cards keeps a few dozen items alive. Scrolling inserts the
// rows that come near and removes the ones that leave; a row that stays in
// the band keeps its delegate. Each row offers the source model's roles plus
// "row" (its row in the source model) and "place" (its rectangle in the
// grid).
class MasonryWindow : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit MasonryWindow(MasonryLayout *layout);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The source rows shown, ascending.
    const QList<int> &sourceRows() const { return m_rows; }
    int placeRole() const { return m_placeRole; }

private:
    friend class MasonryLayout;

    // Brings the shown rows to `rows` (ascending) with inserts and removals
    // only, so that the rows kept keep their delegates.
    void moveTo(const QList<int> &rows);
    void beginReset();
    void endReset(const QList<int> &rows);
    void sourceDataChanged(int first, int last, const QList<int> &roles);
    void placesChanged();
    void resolveRoles();

    MasonryLayout *m_layout;
    QList<int> m_rows;
    QHash<int, QByteArray> m_roleNames;
    int m_rowRole = Qt::UserRole;
    int m_placeRole = Qt::UserRole + 1;
    bool m_resetting = false;
};

// Places the rows of a list model in columns, each next row in the shortest
// column (the leftmost of equal ones). Each row's height is known before it
// is drawn: a number role of the model (or one fixed height for all) plus a
// fixed extra part. Rows appended at the end are placed after the others
// without moving any of them; any other change lays everything out afresh.
//
// Since every row goes to the column that ends highest, the tops of the rows
// never decrease in model order: the rows near a band are found by a binary
// search plus at most one earlier row per column, whatever the model's size.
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
    // The visible band in the grid's own coordinates (its top and height:
    // a scroll moves the top alone, so the band never shrinks on the way),
    // and how far beyond it rows are still shown (negative: one band's
    // height above and below).
    Q_PROPERTY(qreal viewTop READ viewTop WRITE setViewTop NOTIFY viewTopChanged)
    Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY viewHeightChanged)
    Q_PROPERTY(qreal overscan READ overscan WRITE setOverscan NOTIFY overscanChanged)
    Q_PROPERTY(QAbstractItemModel *shown READ shown CONSTANT)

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
    qreal viewTop() const { return m_viewTop; }
    void setViewTop(qreal top);
    qreal viewHeight() const { return m_viewHeight; }
    void setViewHeight(qreal height);
    qreal overscan() const { return m_overscan; }
    void setOverscan(qreal overscan);

    qreal contentHeight() const;
    int revision() const { return m_revision; }
    int count() const { return int(m_rects.size()); }
    MasonryWindow *shown() { return &m_window; }

    Q_INVOKABLE QRectF rectAt(int row) const;
    // Rows whose rectangles meet the band [top, bottom), ascending.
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
    void viewTopChanged();
    void viewHeightChanged();
    void overscanChanged();

private:
    void relayout();
    void place(int firstRow);
    qreal heightOf(int row) const;
    QList<int> rowsNearView() const;
    void updateWindow();
    void onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void beginStructureChange();
    void endStructureChange();

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    int m_columns = 2;
    qreal m_width = 0;
    qreal m_spacing = 8;
    QString m_heightRole;
    int m_heightRoleId = -1;
    qreal m_fixedHeight = 100;
    qreal m_extraHeight = 0;
    qreal m_viewTop = 0;
    qreal m_viewHeight = 0;
    qreal m_overscan = -1;
    QList<QRectF> m_rects;
    QList<int> m_columnOf;
    QList<qreal> m_columnBottoms;
    int m_revision = 0;
    bool m_structureChanging = false;
    MasonryWindow m_window;
};
