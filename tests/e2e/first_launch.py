"""A first launch: splash, onboarding through its buttons, marketplace home;
the next launch goes straight to the marketplace."""

from harness import Session, run

SLIDES = ["Marketplace", "Launch Your E-commerce", "Secure & Verified", "Inventory & POS"]
# "Skip" is drawn as a label that takes taps; it reads as a label until the
# control kit makes it a button.
SKIP = ("push button", "label")


def first_launch_through_onboarding_to_the_marketplace():
    # Drawn as on a desktop (OpenGL), which the other paths leave for the
    # cheaper software rasteriser: the window's own renderer is seen once.
    with Session("first-launch", renderer="default") as s:
        s.launch()
        s.wait_for("label", SLIDES[0])
        s.wait_for(SKIP, "Skip")
        for title in SLIDES[1:]:
            s.click(s.wait_for("push button", "Next"))
            s.wait_for("label", title)
        s.click(s.wait_for("push button", "Get started"))
        s.wait_for_marketplace_home()
        assert not s.shows(SKIP, "Skip"), "onboarding is still on screen"
        assert s.read_preferences().get("onboardingCompleted") == "true"

        # What the launch asked the sandbox: the version document once, without
        # a token, and a guest's socket handshake, which it refuses.
        log = s.sandbox.requests()
        versions = [e for e in log if e.get("path") == "/api/health/app-version"]
        assert len(versions) == 1 and versions[0]["auth"] == "none", versions
        handshakes = [e for e in log if e.get("kind") == "socket"]
        assert handshakes and handshakes[0]["event"] == "connect_error" and handshakes[0]["auth"] == "none", handshakes
        assert all(e.get("status", 200) < 500 for e in log), log

        assert s.quit_app() == 0

        # The second launch skips onboarding.
        s.launch()
        s.wait_for_marketplace_home()
        assert not s.shows("label", SLIDES[0])
        assert s.quit_app() == 0


def skip_leaves_onboarding_at_once():
    with Session("skip") as s:
        s.launch()
        s.click(s.wait_for(SKIP, "Skip"))
        s.wait_for_marketplace_home()
        assert s.read_preferences().get("onboardingCompleted") == "true"


if __name__ == "__main__":
    run([first_launch_through_onboarding_to_the_marketplace, skip_leaves_onboarding_at_once])
