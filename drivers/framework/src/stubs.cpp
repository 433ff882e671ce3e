// Temporary: definitions land in their own files.
