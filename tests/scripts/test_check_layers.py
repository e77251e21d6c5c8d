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


if __name__ == "__main__":
    unittest.main()
