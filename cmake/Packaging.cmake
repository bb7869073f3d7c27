# Install layout and the Debian package: added with the packaging.
