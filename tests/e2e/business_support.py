"""What the business-home paths share: the two-business account, signing
in through the form, the window's width, the avatar menu, notices, the
figures the sandbox computes, and the app's own change queue on disk."""

import glob
import json
import os
import sqlite3
import subprocess
import time

from harness import E2EFailure, wait_until

# ADMIN of Harbor Hardware (the business a fresh token opens) and CASHIER of
# Greenleaf Grocers, among others.
OWNER = ("owner@tradvale.test", "Owner#2024")
OWNER_ID = "usr-owner-0001"
OWNER_NAME = "Bola Adewale"
HARBOR = ("biz-harbor-0002", "Harbor Hardware")
GREENLEAF = ("biz-greenleaf-0001", "Greenleaf Grocers")

ADMIN_TABS = ["Dashboard", "Inbox", "POS", "Inventory", "Suppliers", "Sales", "Sales Rep", "Quotes",
              "Customers", "Ad Campaigns", "Orders", "Revenue", "Settings"]
CASHIER_TABS = ["Dashboard", "Inbox", "POS", "Orders", "Quotes"]

DRAWER_BUTTON = ("push button", "Open navigation menu")


# --- signing in -------------------------------------------------------------

def sign_in_through_form(s, email, password):
    """From the marketplace home of a guest: the form, then its outcome."""
    s.click(s.wait_for("push button", "Sign In"))
    s.type_into(s.wait_for("text", "E-mail/Username"), email)
    s.type_into(s.wait_for("password text", None), password, hidden=True)
    s.click(s.wait_for("push button", "Login"))


# --- the window ---------------------------------------------------------------

def _window_id(s):
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(s.app.pid)],
                             env=s.env, timeout=20, capture_output=True, text=True).stdout.split()
    if not windows:
        raise E2EFailure("the program has no visible window")
    return windows[0]


def frame_width(s):
    app = s._application()
    frame = s._frame_extents(app) if app is not None else None
    return frame[2] if frame else None


def resize(s, width, height=800):
    """Resizes the window as a person dragging its edge would, and waits
    until the accessibility tree reports the new width."""
    window = _window_id(s)
    subprocess.run(["xdotool", "windowsize", "--sync", window, str(width), str(height)], env=s.env,
                   timeout=20, capture_output=True)
    wait_until(f"the window {width} px wide", lambda: frame_width(s) == width, timeout=30)
    s.wait_still()


# --- finding things -----------------------------------------------------------

def named_like(s, role, prefix):
    """Showing nodes of the role whose name starts with the prefix."""
    return [node for node in s.find_all(role) if (node.name or "").startswith(prefix)]


def wait_for_prefix(s, role, prefix, timeout=60):
    return wait_until(f'a showing {role} named "{prefix}..."', lambda: (named_like(s, role, prefix) or [None])[0],
                      timeout)



# --- pickers ------------------------------------------------------------------

def picker(s, field):
    """A picker's box: named after its field like the label above it, its
    description is the choice."""
    boxes = [node for node in s.find_all(None, field) if node.getRoleName() != "label"]
    return boxes[0] if boxes else None


def choice_of(s, field):
    box = picker(s, field)
    return box.description if box is not None else ""


def pick(s, field, query, choice_prefix):
    """Opens a picker, searches it, and takes the row that starts so."""
    import pyatspi  # only once the session's accessibility bus runs

    def ready():
        # A picker whose choices have not arrived yet is disabled.
        box = picker(s, field)
        return box if box is not None and box.getState().contains(pyatspi.STATE_ENABLED) else None
    s.click(wait_until(f'the picker "{field}" with its choices', ready, timeout=60))
    search = wait_for_prefix(s, "text", "Search ")
    wait_until("the picker's search to take the focus", lambda: s._focused(search), timeout=20)
    subprocess.run(["xdotool", "type", "--delay", "30", query], env=s.env, check=True, timeout=60)
    s.click(wait_for_prefix(s, "list item", choice_prefix))
    wait_until(f'"{field}" to show its choice',
               lambda: choice_of(s, field).startswith(choice_prefix), timeout=20)


RAIL_WIDTH = 96


def scroll_page_to(s, find, what, timeout=60):
    """Turns the mouse wheel over the page's left margin, where no field or
    map takes the wheel for itself, until find() gives a node."""
    app = s._application()
    fx, fy, fw, fh = s._frame_extents(app)
    subprocess.run(["xdotool", "mousemove", "--sync", str(fx + 40), str(fy + fh // 2)],
                   env=s.env, check=True, timeout=20)

    def shown_or_scroll():
        found = find()
        if not found:
            subprocess.run(["xdotool", "click", "5"], env=s.env, check=True, timeout=20)
        return found

    return wait_until(f"{what} to scroll into view", shown_or_scroll, timeout, interval=0.4)


def rail_tabs(s):
    """The navigation rail's entries, top to bottom: the buttons in the
    window's left strip, below the app bar, but its footer."""
    app = s._application()
    frame = s._frame_extents(app) if app is not None else None
    if frame is None:
        return []
    fx, fy = frame[0], frame[1]
    tabs = []
    for node in s.find_all("push button"):
        x, y, w, h = s._extents(node)
        if node.name != "Back to Marketplace" and x + w <= fx + RAIL_WIDTH and y > fy + 56:
            tabs.append((y, node.name))
    return [name for _, name in sorted(tabs)]


def wait_for_rail(s, expected, timeout=60):
    wait_until(f"the rail to list {expected}", lambda: rail_tabs(s) == expected, timeout)


def switch_from_marketplace(s, business_name):
    """From the marketplace home, through its account menu."""
    s.click(s.wait_for("push button", "Account menu"))
    s.click(s.wait_for("menu item", "Switch Business  ›"))
    s.click(s.wait_for("menu item", business_name))


def choose_in_avatar_menu(s, item):
    """Opens the business home's account menu and picks an entry."""
    s.click(wait_for_prefix(s, None, "Account menu, "))
    s.click(s.wait_for("menu item", item))


def notice(s, title, timeout=60):
    """The description (the message) of the showing notice with the title."""
    def shown():
        for node in s.find_all("alert", title):
            if node.description:
                return node.description
        return None

    return wait_until(f'the notice "{title}"', shown, timeout)


# --- the sandbox --------------------------------------------------------------

def access_token_of(s, email, password):
    return s.sandbox.login(email, password)["access_token"]


def dashboard_stats(s, token):
    status, reply = s.sandbox.call("GET", "/api/business-orders/dashboard-stats", token=token)
    if status != 200:
        raise E2EFailure(f"dashboard stats: {status} {reply}")
    return reply["data"]


def rows(s, collection, business_id=None):
    query = f"?business_id={business_id}" if business_id else ""
    return s.sandbox.call("GET", f"/__sandbox/rows/{collection}{query}")[1]["data"]


def applied_count(s, record_id):
    return s.sandbox.call("GET", "/__sandbox/applied")[1]["data"].get(record_id, 0)


def logged_requests(s, method, path):
    return [e for e in s.sandbox.requests() if e.get("method") == method and e.get("path") == path]


def logouts(s):
    return [entry["email"] for entry in s.sandbox.call("GET", "/__sandbox/logouts")[1]["data"]]


def set_offline(s, offline):
    s.sandbox.call("POST", "/__sandbox/controls/offline", {"offline": offline})


def refuse(s, method, path, status=503, message="Service temporarily unavailable"):
    s.sandbox.call("POST", "/__sandbox/controls/rules",
                   {"method": method, "path": path, "action": "refuse", "status": status, "message": message})


def clear_controls(s):
    s.sandbox.call("DELETE", "/__sandbox/controls")


# --- the app's database -------------------------------------------------------

def database_path(s):
    found = glob.glob(os.path.join(s.env["XDG_DATA_HOME"], "**", "tradvale.db"), recursive=True)
    return found[0] if found else None


def wait_for_database(s):
    """Waits until the program has made its database with the change queue
    and its owners' side table (made by the first push)."""
    def ready():
        path = database_path(s)
        if not path:
            return None
        with sqlite3.connect(path, timeout=5) as db:
            tables = {name for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        return path if {"sync_queue", "sync_queue_owner"} <= tables else None

    return wait_until("the program's database", ready, timeout=60)


def queue_change(s, target_table, action, record_id, payload, business_id, user_id):
    """Writes one change into the queue as the program would have left it,
    owner and all. Only while the program is not running."""
    if s.app is not None:
        raise E2EFailure("the queue is written only while the program is stopped")
    path = database_path(s)
    with sqlite3.connect(path, timeout=5) as db:
        cursor = db.execute("INSERT INTO sync_queue (target_table, action, record_id, payload, created_at) "
                            "VALUES (?, ?, ?, ?, ?)",
                            (target_table, action, record_id, json.dumps(payload), int(time.time())))
        db.execute("INSERT INTO sync_queue_owner (queue_id, business_id, user_id) VALUES (?, ?, ?)",
                   (cursor.lastrowid, business_id, user_id))
    return cursor.lastrowid


def queued(s):
    """The queue as stored: (record id, owner business) per row."""
    with sqlite3.connect(database_path(s), timeout=5) as db:
        return db.execute("SELECT q.record_id, o.business_id FROM sync_queue q "
                          "LEFT JOIN sync_queue_owner o ON o.queue_id = q.id ORDER BY q.id").fetchall()
