import QtQuick
import Tradvale

// The brand gradient behind the splash and update screens: teal at the top
// left to blue at the bottom right.
//
// Painted by SplashGradient as one unturned fill, not as a Shape (the shapes
// module costs the splash's first frame a plug-in load) nor as a Rectangle's
// gradient turned onto the diagonal (the software renderer fills a turned
// rectangle slowly).
SplashGradient {
    startColor: AppColor.brandStart
    endColor: AppColor.brandEnd
}
