#pragma once

/// Registers the services' components and records with the content type registry.
void RegisterServicesTypes();
