/*
 * Builds the envelope, header and request strings that tests pass to a raw HTTP exchange, usually
 * Envelope's result as the body of PostRequest.
 */
#pragma once
// SOAP request texts the web tests send.
#include <string>

namespace velmora::www::test {

inline constexpr const char* kXmlDa = "http://opcfoundation.org/webservices/XMLDA/1.0/";

inline std::string Envelope(const std::string& inner, const std::string& prefix = "soap") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + prefix + ":Envelope xmlns:" + prefix +
           "=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><" + prefix + ":Body>" + inner + "</" + prefix +
           ":Body></" + prefix + ":Envelope>";
}

// The length is counted in bytes, as HTTP requires. Each line in extraHeaders must bring its own
// CRLF, because the next CRLF written is the blank line that ends the headers; SoapActionHeader
// already does so.
inline std::string PostRequest(const std::string& path, const std::string& body, const std::string& extraHeaders = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
}

// The element written `count` times one after the other.
inline std::string Repeated(int count, const std::string& element) {
    std::string text;
    text.reserve(element.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) text += element;
    return text;
}

inline std::string SoapActionHeader(const std::string& method) {
    return std::string("SOAPAction: \"") + kXmlDa + method + "\"\r\n";
}

}  // namespace velmora::www::test
