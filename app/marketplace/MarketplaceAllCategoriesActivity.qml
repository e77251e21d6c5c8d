pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// Every global category as a tile, filtered by category or subcategory name.
AppPage {
    id: page

    required property MarketplaceAllCategoriesController controller
    readonly property MarketplaceAllCategoriesController c: controller
    readonly property int columns: page.c.columnsForWidth(page.width)
    readonly property real ratio: page.c.tileRatioForWidth(page.width)

    title: "All Categories"
    objectName: "allCategories"
    scrollArea: body
    onBackRequested: Navigator.pop()

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: page.c.headerText
            wrapMode: Text.Wrap
            color: AppColor.textSecondary
        }
        AppTextField {
            id: filterField
            objectName: "categoryFilter"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            leadingIcon: "search"
            placeholderText: "Search categories or subcategories..."
            onTextEdited: page.c.searchQuery = filterField.text
            AppIconButton {
                visible: page.c.searchQuery.length > 0
                iconName: "close"
                accessibleName: "Clear filter"
                onClicked: { filterField.text = ""; page.c.searchQuery = "" }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            StateView {
                anchors.fill: parent
                state: page.c.state === "loading" ? "loading" : page.c.state === "grid" ? "" : "empty"
                iconName: "category"
                message: page.c.emptyText
            }
            GridView {
                id: body
                objectName: "categoryTiles"
                anchors.fill: parent
                anchors.margins: 16
                visible: page.c.state === "grid"
                clip: true
                cellWidth: width / page.columns
                cellHeight: (width / page.columns - 12) / page.ratio + 12
                model: page.c.tiles
                ScrollBar.vertical: ScrollBar {}
                delegate: Item {
                    id: cell
                    required property var modelData
                    required property int index
                    width: body.cellWidth
                    height: body.cellHeight
                    AbstractButton {
                        id: tile
                        anchors.fill: parent
                        anchors.rightMargin: 12
                        anchors.bottomMargin: 12
                        Accessible.role: Accessible.Button
                        Accessible.name: cell.modelData.name
                        onClicked: page.c.openTile(cell.index)
                        background: Rectangle { radius: 12; color: AppColor.surface; border.color: AppColor.divider }
                        contentItem: ColumnLayout {
                            spacing: 4
                            Rectangle {
                                Layout.alignment: Qt.AlignHCenter
                                Layout.topMargin: 8
                                implicitWidth: 40
                                implicitHeight: 40
                                radius: 20
                                color: AppColor.alpha(AppColor.link, 0.12)
                                AppIcon { anchors.centerIn: parent; name: IconMapper.getIcon(cell.modelData.icon); size: 22; color: AppColor.link }
                            }
                            Label {
                                Layout.fillWidth: true
                                Layout.leftMargin: 6
                                Layout.rightMargin: 6
                                text: cell.modelData.name
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: AppColor.label
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                visible: cell.modelData.countText.length > 0
                                text: cell.modelData.countText
                                font.pixelSize: 12
                                color: AppColor.textSecondary
                            }
                            Item { Layout.fillHeight: true }
                            RowLayout {
                                Layout.alignment: Qt.AlignHCenter
                                Layout.bottomMargin: 8
                                Label { text: "Browse"; font.pixelSize: 12; font.bold: true; color: AppColor.link }
                                AppIcon { name: "arrow_forward"; size: 14; color: AppColor.link }
                            }
                        }
                    }
                }
            }
        }
    }
}
