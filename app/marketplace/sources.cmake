list(APPEND TRADVALE_SOURCES
    marketplace/MarketplaceArguments.cpp
    marketplace/MarketplaceArguments.h
    marketplace/MarketplaceRoutes.cpp
    marketplace/MarketplaceRoutes.h
)
