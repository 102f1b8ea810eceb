#pragma once

/// Registers the skin shop's components and records with the content type registry.
void RegisterShopTypes();
