#pragma once

// The kind of a handler: which entry it offers and which operation it asks of the application.
enum VpxType { TypeEncrypt = 0, TypeDecrypt = 1, TypeShare = 3 };
