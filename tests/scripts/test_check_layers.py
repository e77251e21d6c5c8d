#!/usr/bin/env python3
"""The layering check on small trees: it passes a sound tree and fails on
each kind of wrong include planted into it."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.environ.get("CHECK_LAYERS") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

SOUND = {
    "core/Services.h": "#pragma once\n#include <QObject>\n",
    "core/Money.cpp": "double major(long long minor) { return minor / 100.0; }\n",
    "pos/Receipt.qml": "Text { text: root.total; width: parent.width / 100 }\n",
    "net/ApiClient.h": '#include "core/Services.h"\n',
    "ui/Navigator.h": '#include "core/Services.h"\n#include "net/ApiClient.h"\n',
    "account/AccountRouteNames.h": "#pragma once\nclass RouteTable;\n",
    "account/LoginController.h": '#include "ui/Navigator.h"\n#include "marketplace/MarketplaceRouteNames.h"\n',
    "marketplace/MarketplaceRouteNames.h": '#pragma once\n#include "ui/Navigator.h"\n',
    "marketplace/FeedController.h": '#include "account/AccountRouteNames.h"\n#include "orders/OrdersRouteNames.h"\n',
    "orders/OrdersRouteNames.h": "#pragma once\n",
    "orders/BuyerOrdersApi.h": '#include "net/ApiClient.h"\n',
    "marketplace/CartBadge.cpp": '#include "orders/BuyerOrdersApi.h"\n',
    "api/MarketplaceApi.h": '#include "net/ApiClient.h"\n#include "storage/Db.h"\n#include "core/Services.h"\n',
    "storage/Db.h": "#pragma once\n",
    "storage/DatabaseWorker.cpp": '#include "storage/DatabaseWorker.h"\n#include "storage/Connection.h"\n',
    "storage/Schema.cpp": '#include "storage/DatabaseWorker.h"\n#include "storage/OrderTables.h"\n',
    "storage/Connection.cpp": '#include "storage/Connection.h"\n#include "storage/Column.h"\n',
    "marketplace/FavoritesController.cpp": '#include "api/MarketplaceApi.h"\n',
    "sync/SyncEngine.cpp": '#include "api/MarketplaceApi.h"\n',
    "shell/AppRoutes.cpp": '#include "account/LoginController.h"\n#include "marketplace/FeedController.h"\n',
    # An interface below the features that a lower folder needs too stays low;
    # platform's interfaces are the host's and may serve features alone.
    "ui/BusinessScope.h": "#pragma once\nclass BusinessScope { public: virtual QString role() const = 0; };\n",
    "ui/SessionScope.cpp": '#include "ui/BusinessScope.h"\n',
    "pos/Sales.cpp": '#include "ui/BusinessScope.h"\n#include "platform/Printer.h"\n',
    "platform/Printer.h": "#pragma once\nclass Printer { public: virtual void print() = 0; };\n",
    # A controller and its part may know each other above the floors.
    "sync/SyncEngine.h": '#include "sync/SyncPush.h"\n',
    "sync/SyncPush.cpp": '#include "sync/SyncEngine.h"\n',
    "ui/Controller.cpp": "void run() { try { go(); } catch (const PageLeft &) {\n    // gone\n} }\n",
    # The palette chooses colours; so does a file that paints a document.
    "ui/AppColor.cpp": "QColor AppColor::appBar() { return QColor(0x38, 0x40, 0x50); }\nQRgb c = 0xFF35A79C;\n",
    "pos/ReceiptPrinter.cpp": "#include <QPainter>\nvoid draw(QPainter &p) { p.setPen(Qt::black); }\n",
    "orders/Wallet.cpp": "QColor start = AppColor::walletGradient(code).first;\n",
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as handle:
                handle.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_sound_tree_passes(self):
        self.assertEqual(run(SOUND), (0, ""))

    def test_planted_faults_fail(self):
        cases = {
            "upward include": ("core/Clock.h", '#include "ui/Navigator.h"\n', "from a higher layer"),
            "net reaches a screen": ("net/SessionManager.cpp", '#include "account/LoginController.h"\n',
                                     "from a higher layer"),
            "loop in one layer": ("storage/Db.h", '#include "net/ApiClient.h"\n', None),
            "feature reaches another feature's screen": (
                "marketplace/Cart.cpp", '#include "orders/CartController.h"\n', "another feature"),
            "names header reaches past ui": (
                "orders/OrdersRouteNames.h", '#pragma once\n#include "net/ApiClient.h"\n', "route names header"),
        }
        cases.update({
            "api reaches a feature": ("api/Listing.cpp", '#include "marketplace/ListingCard.h"\n',
                                      "from a higher layer"),
            "api reaches ui": ("api/Listing.h", '#include "ui/Navigator.h"\n', "from a higher layer"),
            "net reaches api": ("net/Http.cpp", '#include "api/MarketplaceApi.h"\n', "from a higher layer"),
            "storage reaches api": ("storage/Tables.cpp", '#include "api/MarketplaceApi.h"\n', "from a higher layer"),
        })
        cases.update({
            "storage's engine reaches a table": ("storage/Connection.h", '#include "storage/OrderTables.h"\n',
                                                 "knows no table"),
        })
        cases.update({
            "money divided by hand": ("pos/Sales.cpp", "double amount = minor / 100.0;\n", "scales by 100.0"),
            "money multiplied by hand": ("finance/Fee.cpp", "qint64 cents = qRound64(major * 100.0);\n",
                                         "scales by 100.0"),
            "money divided in QML": ("pos/Receipt.qml", "Text { text: (root.cents/100.).toFixed(2) }\n",
                                     "scales by 100.0"),
        })
        for name, (path, text, expected) in cases.items():
            with self.subTest(name):
                files = dict(SOUND)
                files[path] = text
                if name == "loop in one layer":
                    files["net/ApiClient.h"] = '#include "storage/Db.h"\n'
                    expected = "include loop"
                if name == "feature reaches another feature's screen":
                    files["orders/CartController.h"] = "#pragma once\n"
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


    def test_planted_contract_and_loop_faults_fail(self):
        cases = {
            "an interface only features use, parked in ui": ({
                "ui/ShoppingCart.h": "#pragma once\nclass ShoppingCart { public: virtual int lineCount() const = 0; };\n",
                "marketplace/ListingCard.cpp": '#include "ui/ShoppingCart.h"\n',
                "orders/CartController.h": '#include "ui/ShoppingCart.h"\n',
            }, "ui/ShoppingCart.h: an interface only marketplace, orders include(s), parked below them"),
            "an interface only features use, parked in sync": ({
                "sync/SignOut.h": "class SignOut { public: virtual void signOut() noexcept = 0; };\n",
                "business/Home.cpp": '#include "sync/SignOut.h"\n',
            }, "sync/SignOut.h: an interface only business include(s)"),
            "two units of net include each other": ({
                "net/AttributionStore.cpp": '#include "net/AttributionStore.h"\n#include "net/Session.h"\n',
                "net/Session.cpp": '#include "net/Session.h"\n#include "net/AttributionStore.h"\n',
            }, "net/AttributionStore: part of an include loop between units of net"),
            "three units of core in a ring": ({
                "core/A.h": '#include "core/B.h"\n',
                "core/B.h": '#include "core/C.h"\n',
                "core/C.cpp": '#include "core/A.h"\n',
            }, "core/B: part of an include loop"),
            "a colour made from numbers in a controller": ({
                "business/HomeController.h": "static QColor appBarColor() { return QColor(0x38, 0x40, 0x50); }\n",
            }, "business/HomeController.h:1: chooses a colour"),
            "a colour from ARGB numbers": ({
                "orders/Countdown.cpp": "QColor pill() {\n    return QColor::fromRgba(0xFFFFEBEE);\n}\n",
            }, "orders/Countdown.cpp:2: chooses a colour"),
            "an ARGB number in a table": ({
                "orders/Timeline.cpp": "const Look looks[] = {{\"PAID\", 0xFF059669}};\n",
            }, "orders/Timeline.cpp:1: chooses a colour"),
            "a named Qt colour": ({
                "finance/Quotes.cpp": "return dark ? QColor(Qt::black) : QColor(Qt::white);\n",
            }, "finance/Quotes.cpp:1: chooses a colour"),
            "a colour as text": ({
                "finance/Campaigns.cpp": 'return QStringLiteral("#2F65F6");\n',
            }, "finance/Campaigns.cpp:1: chooses a colour"),
            "a catch of PageLeft that only rethrows": ({
                "orders/Flow.cpp": "void f() {\n    try { g(); } catch (const PageLeft &) {\n        throw;\n    }\n}\n",
            }, "orders/Flow.cpp: a catch of PageLeft only rethrows"),
            "a named catch of PageLeft that only rethrows": ({
                "pos/Flow.cpp": "void f() { try { g(); } catch (PageLeft &left) { throw; } }\n",
            }, "pos/Flow.cpp: a catch of PageLeft only rethrows"),
        }
        for name, (planted, expected) in cases.items():
            with self.subTest(name):
                code, out = run({**SOUND, **planted})
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
